// The bodies of the exact kernels, written once on GCC vector types and built
// three times: kernels_portable.cc for any x86-64 CPU, kernels_avx2.cc with
// AVX2 and kernels_avx512.cc with AVX-512. Every vector operation is the IEEE
// operation of each lane on its own, so every build, and the scalar routines
// they stand in for, give the same bits; a vector wider than the build's
// registers is split into as many operations, each lane's the same.
// The including file defines QUORVANTELIS_KERNEL_TABLE,
// QUORVANTELIS_DOUBLE_KERNEL_TABLE and QUORVANTELIS_KERNEL_NAME; everything
// else here has internal linkage and calls nothing outside this file, so no
// function compiled for one build can be shared with another.
#include <cstdint>

#ifdef __AVX2__
#include <immintrin.h>
#endif

#include "numeric/aliased_columns.h"
#include "numeric/kernels.h"

namespace numeric {
namespace {

typedef double v4df __attribute__((vector_size(32)));
typedef std::int64_t v4di __attribute__((vector_size(32)));

// The split lanes that one vector of the cross-sample sums holds: all eight
// where the registers are that wide. Narrower builds take two vectors of
// four, since an eight-wide vector split into their registers costs a
// shuffle for every conversion.
#ifdef __AVX512F__
constexpr int kPieceLanes = 8;
typedef double piece_df __attribute__((vector_size(64)));
typedef float piece_sf __attribute__((vector_size(32)));
inline piece_df splat_piece(double x) { return piece_df{x, x, x, x, x, x, x, x}; }
inline piece_sf splat_piece(float x) { return piece_sf{x, x, x, x, x, x, x, x}; }
#else
constexpr int kPieceLanes = 4;
typedef v4df piece_df;
typedef float piece_sf __attribute__((vector_size(16)));
inline piece_df splat_piece(double x) { return piece_df{x, x, x, x}; }
inline piece_sf splat_piece(float x) { return piece_sf{x, x, x, x}; }
#endif
constexpr int kPieces = kSplitLanes / kPieceLanes;

static_assert(kLanes == 4 && kSplitLanes == 8, "the kernels are written for these widths");

inline v4df load(const double* p) {
  v4df v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void store(double* p, v4df v) { __builtin_memcpy(p, &v, sizeof v); }
inline v4df splat(double x) { return v4df{x, x, x, x}; }
inline v4di splat_index(std::int64_t i) { return v4di{i, i, i, i}; }

inline piece_df load_piece(const double* p) {
  piece_df v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// |v| by clearing the sign bit, as fabs does (also for -0 and NaN).
inline v4df magnitude(v4df v) {
  v4di bits;
  __builtin_memcpy(&bits, &v, sizeof v);
  bits &= splat_index(0x7fffffffffffffff);
  v4df r;
  __builtin_memcpy(&r, &bits, sizeof r);
  return r;
}

inline piece_sf to_single(piece_df v) { return __builtin_convertvector(v, piece_sf); }
// The compiler splits the generic widening into halves; the instruction does
// the same conversion in one.
#if defined(__AVX512F__)
// Every lane by mask, the same instruction: GCC 12's header for the
// unmasked form warns of an uninitialised value.
inline piece_df to_double(piece_sf v) { return (piece_df)_mm512_maskz_cvtps_pd(0xff, (__m256)v); }
#elif defined(__AVX2__)
inline piece_df to_double(piece_sf v) { return (piece_df)_mm256_cvtps_pd((__m128)v); }
#else
inline piece_df to_double(piece_sf v) { return __builtin_convertvector(v, piece_df); }
#endif

// ---- Lane solves: solve_least_squares, one fit per lane ----

// The pivot that replaces an exact zero: the single-precision constant 1.0e-20.
constexpr double kTinyPivot = static_cast<double>(1.0e-20f);

// The size of a solve: known at compile time for the small systems most
// designs have, so that their loops unroll, or at run time.
template <int M>
struct FixedSize {
  static constexpr int m = M;
};
struct RunTimeSize {
  int m;
};

template <class Size>
class LaneMatrix {
 public:
  LaneMatrix(LaneSolveWork& w, Size size) : w_(w), size_(size) {}
  double* at(int i, int j) { return w_.a + (i * size_.m + j) * kLanes; }
  v4df get(int i, int j) { return load(at(i, j)); }
  void put(int i, int j, v4df v) { store(at(i, j), v); }

  // A(i,j) - sum over l < limit of A(i,l) A(l,j), one product at a time.
  v4df reduce(int i, int j, int limit) {
    v4df sum = get(i, j);
    for (int l = 0; l < limit; ++l) sum = sum - get(i, l) * get(l, j);
    return sum;
  }

  void swap_rows_of_lane(int lane, int p, int q) {
    for (int j = 0; j < size_.m; ++j) {
      double t = at(p, j)[lane];
      at(p, j)[lane] = at(q, j)[lane];
      at(q, j)[lane] = t;
    }
  }

 private:
  LaneSolveWork& w_;
  Size size_;
};

template <class Size>
void copy_lane_equations(const LaneSystems& s, Size size, LaneMatrix<Size>& a) {
  const int m = size.m;
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j <= i; ++j) {
      const v4df v = load(s.xx + (i * kMaxColumns + j) * kLanes);
      a.put(i, j, v);
      a.put(j, i, v);
    }
  }
}

// The largest magnitude of each row; a NaN element never replaces it.
template <class Size>
void set_lane_scales(Size size, LaneMatrix<Size>& a, LaneSolveWork& w) {
  const int m = size.m;
  for (int i = 0; i < m; ++i) {
    v4df largest = splat(0.0);
    for (int j = 0; j < m; ++j) {
      const v4df v = magnitude(a.get(i, j));
      largest = v > largest ? v : largest;
    }
    store(w.scale + i * kLanes, splat(1.0) / largest);
  }
}

// Crout's method column by column; each lane picks its own pivot row (the
// last of equal scores), exchanges its own rows and records its pivot.
// Inlined into the solves of both precisions, as into a function called
// once: called, it made the solves of the engine's systems some 8% slower.
template <class Size>
[[gnu::always_inline]] inline void decompose_lanes(Size size, LaneMatrix<Size>& a,
                                                   LaneSolveWork& w) {
  const int m = size.m;
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < j; ++i) a.put(i, j, a.reduce(i, j, i));
    v4df best = splat(0.0);
    v4di pivot = splat_index(j);
    for (int i = j; i < m; ++i) {
      const v4df sum = a.reduce(i, j, j);
      a.put(i, j, sum);
      const v4df score = load(w.scale + i * kLanes) * magnitude(sum);
      const v4di wins = score >= best;
      best = wins ? score : best;
      pivot = wins ? splat_index(i) : pivot;
    }
    for (int lane = 0; lane < kLanes; ++lane) {
      const int p = static_cast<int>(pivot[lane]);
      if (p != j) {
        a.swap_rows_of_lane(lane, p, j);
        w.scale[p * kLanes + lane] = w.scale[j * kLanes + lane];
      }
      w.pivot[j * kLanes + lane] = p;
    }
    v4df diagonal = a.get(j, j);
    diagonal = diagonal == splat(0.0) ? splat(kTinyPivot) : diagonal;
    a.put(j, j, diagonal);
    if (j < m - 1) {
      const v4df r = splat(1.0) / diagonal;
      for (int i = j + 1; i < m; ++i) a.put(i, j, a.get(i, j) * r);
    }
  }
}

// Forward and back substitution of w.c. In each lane the forward sums skip
// the leading zeros of that lane's permuted right-hand side. Inlined as
// decompose_lanes is.
template <class Size>
[[gnu::always_inline]] inline void substitute_lanes(Size size, LaneMatrix<Size>& a,
                                                    LaneSolveWork& w) {
  const int m = size.m;
  v4di first = splat_index(-1);
  for (int i = 0; i < m; ++i) {
    v4df sum;
    for (int lane = 0; lane < kLanes; ++lane) {
      const int p = w.pivot[i * kLanes + lane];
      sum[lane] = w.c[p * kLanes + lane];
      w.c[p * kLanes + lane] = w.c[i * kLanes + lane];
    }
    const v4di started = first >= splat_index(0);
    for (int l = 0; l < i; ++l) {
      const v4di active = started & (splat_index(l) >= first);
      const v4df reduced = sum - a.get(i, l) * load(w.c + l * kLanes);
      sum = active ? reduced : sum;
    }
    const v4di starts = (~started) & (sum != splat(0.0));
    first = starts ? splat_index(i) : first;
    store(w.c + i * kLanes, sum);
  }
  for (int i = m - 1; i >= 0; --i) {
    v4df sum = load(w.c + i * kLanes);
    for (int l = i + 1; l < m; ++l) sum = sum - a.get(i, l) * load(w.c + l * kLanes);
    store(w.c + i * kLanes, sum / a.get(i, i));
  }
}

// Each lane's solution, computed in double, rounded to Real into coef.
template <class Real, class Size>
void solve_lanes_of(const LaneSystems& systems, Size size, LaneSolveWork& work,
                    Real* const coef[kLanes]) {
  const int m = size.m;
  LaneMatrix<Size> a(work, size);
  copy_lane_equations(systems, size, a);
  set_lane_scales(size, a, work);
  decompose_lanes(size, a, work);
  for (int i = 0; i < m * kLanes; ++i) work.c[i] = systems.xy[i];
  substitute_lanes(size, a, work);
  for (int lane = 0; lane < kLanes; ++lane) {
    for (int i = 0; i < m; ++i) coef[lane][i] = static_cast<Real>(work.c[i * kLanes + lane]);
  }
}

template <class Real>
void solve_lanes(const LaneSystems& systems, int m, LaneSolveWork& work, Real* const coef[kLanes]) {
  switch (m) {
    case 1: return solve_lanes_of(systems, FixedSize<1>(), work, coef);
    case 2: return solve_lanes_of(systems, FixedSize<2>(), work, coef);
    case 3: return solve_lanes_of(systems, FixedSize<3>(), work, coef);
    case 4: return solve_lanes_of(systems, FixedSize<4>(), work, coef);
    case 5: return solve_lanes_of(systems, FixedSize<5>(), work, coef);
    case 6: return solve_lanes_of(systems, FixedSize<6>(), work, coef);
    case 7: return solve_lanes_of(systems, FixedSize<7>(), work, coef);
    case 8: return solve_lanes_of(systems, FixedSize<8>(), work, coef);
    case 9: return solve_lanes_of(systems, FixedSize<9>(), work, coef);
    case 10: return solve_lanes_of(systems, FixedSize<10>(), work, coef);
    case 11: return solve_lanes_of(systems, FixedSize<11>(), work, coef);
    case 12: return solve_lanes_of(systems, FixedSize<12>(), work, coef);
    default: return solve_lanes_of(systems, RunTimeSize{m}, work, coef);
  }
}

// ---- Aliased columns: mark_aliased_columns, one system per lane ----

// The lanes' residual sums of squares, rows two at a time (the factor L at
// (i,l) of w.a, the residuals d in w.scale, 1 / d or 0 in `inverse`).
template <class Size>
class LaneAliasing {
 public:
  LaneAliasing(const LaneSystems& s, Size size, LaneSolveWork& w) : s_(s), w_(w), lower_(w, size) {}

  // Rows j and j + 1 reduced side by side over the columns before j, each
  // element's subtractions in ascending order as in mark_aliased_columns;
  // then row j's residual, and row j + 1's last column and residual.
  void rows(int j, bool pair) {
    v4df d0 = xx(j, j);
    v4df d1 = pair ? xx(j + 1, j + 1) : d0;
    for (int l = 0; l < j; ++l) {
      v4df sum0 = xx(j, l);
      v4df sum1 = pair ? xx(j + 1, l) : sum0;
      for (int p = 0; p < l; ++p) {
        const v4df factor = lower_.get(l, p);
        sum0 = sum0 - u0_[p] * factor;
        sum1 = sum1 - u1_[p] * factor;
      }
      u0_[l] = sum0;
      u1_[l] = sum1;
      const v4df l0 = sum0 * inverse_[l];
      const v4df l1 = sum1 * inverse_[l];
      lower_.put(j, l, l0);
      d0 = d0 - sum0 * l0;
      if (pair) lower_.put(j + 1, l, l1);
      d1 = d1 - sum1 * l1;
    }
    decide(j, d0);
    if (!pair) return;
    v4df sum = xx(j + 1, j);
    for (int p = 0; p < j; ++p) sum = sum - u1_[p] * lower_.get(j, p);
    const v4df last = sum * inverse_[j];
    lower_.put(j + 1, j, last);
    decide(j + 1, d1 - sum * last);
  }

  unsigned lanes() const {
    unsigned lanes = 0;
    for (int lane = 0; lane < kLanes; ++lane) lanes |= any_[lane] != 0 ? 1u << lane : 0u;
    return lanes;
  }

 private:
  v4df xx(int i, int l) const { return load(s_.xx + (i * kMaxColumns + l) * kLanes); }

  void decide(int j, v4df d) {
    store(w_.scale + j * kLanes, d);
    const v4di aliased = d <= splat(kAliasedShare) * xx(j, j);
    inverse_[j] = aliased ? splat(0.0) : splat(1.0) / d;
    any_ |= aliased;
  }

  const LaneSystems& s_;
  LaneSolveWork& w_;
  LaneMatrix<Size> lower_;
  v4df u0_[kMaxColumns];
  v4df u1_[kMaxColumns];
  v4df inverse_[kMaxColumns];
  v4di any_ = splat_index(0);
};

// Whether any of the first m columns of each lane's system is aliased, by
// the operations of mark_aliased_columns, each element's in its order: bit
// `lane` of the result, with each column's residual sum of squares left in
// w.scale. Two rows at a time, so that their chains of subtractions overlap.
template <class Size>
unsigned aliased_lanes_of(const LaneSystems& s, Size size, LaneSolveWork& w) {
  LaneAliasing<Size> aliasing(s, size, w);
  for (int j = 0; j < size.m; j += 2) aliasing.rows(j, j + 1 < size.m);
  return aliasing.lanes();
}

unsigned aliased_lanes(const LaneSystems& systems, int m, LaneSolveWork& work) {
  switch (m) {
    case 1: return aliased_lanes_of(systems, FixedSize<1>(), work);
    case 2: return aliased_lanes_of(systems, FixedSize<2>(), work);
    case 3: return aliased_lanes_of(systems, FixedSize<3>(), work);
    case 4: return aliased_lanes_of(systems, FixedSize<4>(), work);
    case 5: return aliased_lanes_of(systems, FixedSize<5>(), work);
    case 6: return aliased_lanes_of(systems, FixedSize<6>(), work);
    case 7: return aliased_lanes_of(systems, FixedSize<7>(), work);
    case 8: return aliased_lanes_of(systems, FixedSize<8>(), work);
    case 9: return aliased_lanes_of(systems, FixedSize<9>(), work);
    case 10: return aliased_lanes_of(systems, FixedSize<10>(), work);
    default: return aliased_lanes_of(systems, RunTimeSize{m}, work);
  }
}

// ---- Running cross products: CrossProducts::add ----

// Adds one observation to the cross products, each element as
// CrossProducts::add adds it (its product, then the sum), four at a time
// and in whole groups of four: the entries past the diagonal in a row's
// last group, and past k in X'y, are scratch (CrossProducts::clear).
void add_row(CrossProducts& cp, const double* row, double yt, int k) {
  for (int i = 0; i < k; ++i) {
    double* xx_row = cp.xx + i * kMaxColumns;
    const v4df ri = splat(row[i]);
    for (int j = 0; j <= i; j += 4) store(xx_row + j, load(xx_row + j) + ri * load(row + j));
  }
  const v4df y = splat(yt);
  for (int i = 0; i < k; i += 4) store(cp.xy + i, load(cp.xy + i) + load(row + i) * y);
}

// ---- Cross-sample sums: eight split points side by side ----

// What the cross-sample residuals of one precision are made of: a piece of
// the eight lanes' residuals, where a residual starts, and one term.
template <class Real>
struct LaneReal;

template <>
struct LaneReal<float> {
  typedef piece_sf Piece;
  // y(t) rounded to single, as form_residuals starts.
  static Piece start(double y) { return splat_piece(static_cast<float>(y)); }
  // single(double(e) - x * b): rounded after every term.
  static Piece less(Piece e, piece_df x, piece_df b) { return to_single(to_double(e) - x * b); }
};

template <>
struct LaneReal<double> {
  typedef piece_df Piece;
  static Piece start(double y) { return splat_piece(y); }
  static Piece less(Piece e, piece_df x, piece_df b) { return e - x * b; }
};

template <class Real>
using Residuals = typename LaneReal<Real>::Piece[kPieces];

// Running sums of squares of the eight lanes.
template <class Real>
struct LaneSums {
  Residuals<Real> u{};
  Residuals<Real> r{};
};

// e <- e - x * b term by term in every lane, b the coefficient row of one column.
template <class Real>
inline void subtract_term(Residuals<Real>& e, double x, const double* b) {
  const piece_df xs = splat_piece(x);
  for (int p = 0; p < kPieces; ++p) {
    e[p] = LaneReal<Real>::less(e[p], xs, load_piece(b + p * kPieceLanes));
  }
}

template <class Real>
inline void add_squares(Residuals<Real>& sums, const Residuals<Real>& e) {
  for (int p = 0; p < kPieces; ++p) sums[p] = sums[p] + e[p] * e[p];
}

// The residuals of T consecutive observations t .. t + T - 1 (0-based) under
// the coefficient rows cu (k columns) and cr (kr columns), then their squares
// added to the sums in ascending t. The T observations' terms are independent
// chains, interleaved so that their latencies overlap.
template <class Real, int T>
inline void add_rows_at(const KernelSample& s, int t, const double* cu, const double* cr,
                        LaneSums<Real>& sums) {
  Residuals<Real> eu[T], er[T];
#pragma GCC unroll 16
  for (int i = 0; i < T; ++i) {
    for (int p = 0; p < kPieces; ++p) {
      eu[i][p] = LaneReal<Real>::start(s.y[t + i]);
      er[i][p] = eu[i][p];
    }
  }
  int j = 0;
  for (; j < s.kr; ++j) {
    const double* column = s.x + j * s.ld + t;
#pragma GCC unroll 16
    for (int i = 0; i < T; ++i) {
      subtract_term<Real>(eu[i], column[i], cu + j * kSplitLanes);
      subtract_term<Real>(er[i], column[i], cr + j * kSplitLanes);
    }
  }
  for (; j < s.k; ++j) {
    const double* column = s.x + j * s.ld + t;
#pragma GCC unroll 16
    for (int i = 0; i < T; ++i) subtract_term<Real>(eu[i], column[i], cu + j * kSplitLanes);
  }
#pragma GCC unroll 16
  for (int i = 0; i < T; ++i) {
    add_squares<Real>(sums.u, eu[i]);
    add_squares<Real>(sums.r, er[i]);
  }
}

// Observations interleaved: as many chains as half the vector registers hold.
#if defined(__AVX512F__)
constexpr int kRegisterBytes = 32 * 64;
#elif defined(__AVX2__)
constexpr int kRegisterBytes = 16 * 32;
#else
constexpr int kRegisterBytes = 16 * 16;
#endif
template <class Real>
constexpr int kInterleaved = kRegisterBytes / (4 * sizeof(Residuals<Real>));

// Adds the squared residuals of observations t0 .. t1 - 1 (0-based) under
// the coefficient rows cu (k columns) and cr (kr columns).
template <class Real>
void add_rows(const KernelSample& s, int t0, int t1, const double* cu, const double* cr,
              LaneSums<Real>& sums) {
  constexpr int chains = kInterleaved<Real>;
  int t = t0;
  for (; t + chains <= t1; t += chains) add_rows_at<Real, chains>(s, t, cu, cr, sums);
  for (; t < t1; ++t) add_rows_at<Real, 1>(s, t, cu, cr, sums);
}

// Lanes 0 .. last_second take the a row (the observations lie in their
// second parts), the others the b row.
void mix_rows(const double* a, const double* b, int columns, int last_second, double* mixed) {
  for (int j = 0; j < columns; ++j) {
    for (int lane = 0; lane < kSplitLanes; ++lane) {
      const int i = j * kSplitLanes + lane;
      mixed[i] = lane <= last_second ? a[i] : b[i];
    }
  }
}

template <class Real>
void cross_sums(const KernelSample& s, const SplitLaneCoefficients& c, Real* ssu, Real* ssr) {
  LaneSums<Real> sums;
  // Observations 1 .. tau[0] lie in every lane's first part, those after
  // tau[7] in every lane's second part. Between tau[i] and tau[i + 1] lanes
  // 0 .. i have them in the second part, the others in the first.
  auto clamp = [&s](int t) { return t < s.n ? t : s.n; };
  add_rows(s, 0, clamp(c.tau[0]), c.ub, c.rb, sums);
  double mixed_u[kMaxColumns * kSplitLanes];
  double mixed_r[kMaxColumns * kSplitLanes];
  for (int i = 0; i + 1 < kSplitLanes; ++i) {
    const int from = clamp(c.tau[i]);
    const int to = clamp(c.tau[i + 1]);
    if (to == from) continue;
    mix_rows(c.ua, c.ub, s.k, i, mixed_u);
    mix_rows(c.ra, c.rb, s.kr, i, mixed_r);
    add_rows(s, from, to, mixed_u, mixed_r, sums);
  }
  add_rows(s, clamp(c.tau[kSplitLanes - 1]), s.n, c.ua, c.ra, sums);
  for (int lane = 0; lane < kSplitLanes; ++lane) {
    ssu[lane] = sums.u[lane / kPieceLanes][lane % kPieceLanes];
    ssr[lane] = sums.r[lane / kPieceLanes][lane % kPieceLanes];
  }
}

// ---- Enclosures of F(tau): four split points side by side ----
// The steps are those of cross_sample_bounds.h, each lane on its own, for
// the sums that cross_sums keeps in Real.

inline v4df root(v4df v) {
#ifdef __AVX2__
  return (v4df)_mm256_sqrt_pd((__m256d)v);
#else
  v4df r;
  for (int lane = 0; lane < kLanes; ++lane) r[lane] = __builtin_sqrt(v[lane]);
  return r;
#endif
}

// max(v, 0), also 0 for NaN.
inline v4df at_least_zero(v4df v) { return v > splat(0.0) ? v : splat(0.0); }

template <class Real>
inline v4df lane_values(const Real* const coef[kLanes], int j) {
  return v4df{static_cast<double>(coef[0][j]), static_cast<double>(coef[1][j]),
              static_cast<double>(coef[2][j]), static_cast<double>(coef[3][j])};
}

// One part's sums of the four lanes: the second parts' from the lane
// systems, the first parts' as the whole sample's less those.
template <class Real, bool First>
struct LanePart {
  const LaneBoundInputsOf<Real>& in;

  v4df xx(int i, int j) const {
    const int at = i * kMaxColumns + j;
    const v4df second = load(in.second->xx + at * kLanes);
    if constexpr (First) return splat(in.full_xx[at]) - second;
    return second;
  }
  v4df xy(int i) const {
    const v4df second = load(in.second->xy + i * kLanes);
    if constexpr (First) return splat(in.full_xy[i]) - second;
    return second;
  }
  v4df yy() const {
    const v4df second = load(in.second_yy);
    if constexpr (First) return splat(in.full_yy) - second;
    return second;
  }
};

// Upper bounds on the part's squared norms (2): its computed square, plus
// the whole sample's share of the error and the floor for underflow.
struct LaneSquares {
  v4df y;
  v4df x[kMaxColumns];
};

inline v4df upper_square(v4df computed, double whole) {
  return at_least_zero(computed) + splat(bounds::kSumSlack * whole + bounds::kSquareFloor);
}

template <class Real, bool First>
void part_squares(const LanePart<Real, First>& p, LaneSquares& squares) {
  squares.y = upper_square(p.yy(), p.in.full_yy);
  for (int j = 0; j < p.in.k; ++j) {
    squares.x[j] = upper_square(p.xx(j, j), p.in.full_xx[j * kMaxColumns + j]);
  }
}

// What one part adds to a cross-sample sum under coefficients b (2, 5).
struct LaneTerms {
  v4df form;
  v4df norm;
  v4df full_norm;
};

template <class Real, bool First, class Size>
LaneTerms part_terms(const LanePart<Real, First>& p, const LaneSquares& squares, const v4df* b,
                     Size size) {
  const int m = size.m;
  const ColumnNorms& full = *p.in.full_norms;
  v4df cross = splat(0.0);
  v4df quadratic = splat(0.0);
  v4df full_norm = splat(full.y);
  v4df weighted = squares.y * splat(full.inverse_y);
  for (int i = 0; i < m; ++i) {
    v4df below = splat(0.0);
    for (int j = 0; j < i; ++j) below = below + p.xx(i, j) * b[j];
    quadratic = quadratic + b[i] * (splat(2.0) * below + p.xx(i, i) * b[i]);
    cross = cross + b[i] * p.xy(i);
    const v4df weight = magnitude(b[i]);
    full_norm = full_norm + weight * splat(full.x[i]);
    weighted = weighted + weight * squares.x[i] * splat(full.inverse_x[i]);
  }
  const v4df slack = splat(1.0 + bounds::kOwnSlack);
  return {p.yy() - splat(2.0) * cross + quadratic, root(full_norm * weighted) * slack,
          full_norm * slack};
}

struct LaneInterval {
  v4df lo;
  v4df hi;
  v4di valid;
};

// The enclosure of a cross-sample sum over m columns (1 to 5).
template <class Real>
LaneInterval cross_sum_bounds(const LaneTerms& a, const LaneTerms& b, int m, int n) {
  using namespace bounds;
  using R = Rounding<Real>;
  const v4di norms_valid = (a.full_norm + b.full_norm) < splat(kLargestNorm);
  const v4df form = a.form + b.form;
  const v4df form_error =
      splat(kSumSlack) * (a.full_norm * a.full_norm + b.full_norm * b.full_norm);
  const v4df root_hi = root(form + form_error);
  const v4df root_lo = root(at_least_zero(form - form_error));
  const double kappa = R::residual(m);
  const double underflow = (m + 1) * 0x1p-148 * 2.0 * __builtin_sqrt(static_cast<double>(n));
  const v4df eps = (splat(kappa) * (a.norm + b.norm) + splat(underflow)) * splat(1.0 + kOwnSlack);
  const v4df g_hi = (root_hi + eps) * (root_hi + eps);
  const v4df g_lo = root_lo > eps ? (root_lo - eps) * (root_lo - eps) : splat(0.0);
  const v4df squares_tiny = splat(n * 0x1p-150);
  const v4df squares_hi = splat(R::square_hi) * g_hi + squares_tiny;
  const v4df squares_lo = splat(R::square_lo) * g_lo - squares_tiny;
  const v4df additions = splat(R::additions(n)) * squares_hi;
  const v4df hi = squares_hi + additions;
  const v4df lo = at_least_zero(squares_lo - additions);
  return {lo - splat(kOwnSlack) * hi - splat(0x1p-140),
          hi * splat(1.0 + kOwnSlack) + splat(0x1p-140), norms_valid & (hi < splat(kLargestSum))};
}

// The enclosure of FSTAT(R, U, d, q) in Real for R and U in theirs (6).
template <class Real>
LaneInterval f_statistic_bounds(const LaneInterval& r, const LaneInterval& u, int df_den,
                                int df_num) {
  using namespace bounds;
  const v4df d_lo = (r.lo - u.hi) - splat(0x1p-52) * (r.lo + u.hi);
  const v4df d_hi = (r.hi - u.lo) + splat(0x1p-52) * (r.hi + u.lo);
  const v4df scale = splat(static_cast<double>(df_den) / static_cast<double>(df_num));
  const v4df zero = splat(0.0);
  const v4df q_lo = scale * d_lo / (d_lo >= zero ? u.hi : u.lo);
  const v4df q_hi = scale * d_hi / (d_hi >= zero ? u.lo : u.hi);
  const v4df shrink = splat(Rounding<Real>::theta_lo);
  const v4df grow = splat(Rounding<Real>::theta_hi);
  const v4df f_lo = q_lo * (q_lo >= zero ? shrink : grow);
  const v4df f_hi = q_hi * (q_hi >= zero ? grow : shrink);
  const v4df lo = f_lo - magnitude(f_lo) * splat(kOwnSlack) - splat(0x1p-70);
  const v4df hi = f_hi + magnitude(f_hi) * splat(kOwnSlack) + splat(0x1p-70);
  const v4di valid = r.valid & u.valid & (u.lo >= splat(kSmallestDenominator)) &
                     (magnitude(lo) < splat(kLargestF)) & (magnitude(hi) < splat(kLargestF));
  return {lo, hi, valid};
}

// One model's sum: the first parts' rows under the second parts' fits,
// the second parts' rows under the first parts'.
template <class Real, class Size>
LaneInterval model_sum_bounds(const LaneBoundInputsOf<Real>& in, const LaneSquares (&squares)[2],
                              const Real* const first_fit[kLanes],
                              const Real* const second_fit[kLanes], Size size) {
  const int m = size.m;
  v4df on_first[kMaxColumns];
  v4df on_second[kMaxColumns];
  for (int j = 0; j < m; ++j) {
    on_first[j] = lane_values(second_fit, j);
    on_second[j] = lane_values(first_fit, j);
  }
  return cross_sum_bounds<Real>(part_terms(LanePart<Real, true>{in}, squares[0], on_first, size),
                                part_terms(LanePart<Real, false>{in}, squares[1], on_second, size),
                                m, in.n);
}

// Calls body with the size m, known at compile time for the small ones.
template <class Body>
LaneInterval with_size(int m, Body&& body) {
  switch (m) {
    case 0: return body(FixedSize<0>());
    case 1: return body(FixedSize<1>());
    case 2: return body(FixedSize<2>());
    case 3: return body(FixedSize<3>());
    case 4: return body(FixedSize<4>());
    case 5: return body(FixedSize<5>());
    case 6: return body(FixedSize<6>());
    case 7: return body(FixedSize<7>());
    case 8: return body(FixedSize<8>());
    case 9: return body(FixedSize<9>());
    case 10: return body(FixedSize<10>());
    default: return body(RunTimeSize{m});
  }
}

template <class Real>
void bound_lanes(const LaneBoundInputsOf<Real>& in, Interval* f) {
  LaneSquares squares[2];
  part_squares(LanePart<Real, true>{in}, squares[0]);
  part_squares(LanePart<Real, false>{in}, squares[1]);
  const LaneInterval ssu = with_size(in.k, [&](auto size) {
    return model_sum_bounds(in, squares, in.first_u, in.second_u, size);
  });
  const LaneInterval ssr = with_size(in.kr, [&](auto size) {
    return model_sum_bounds(in, squares, in.first_r, in.second_r, size);
  });
  const LaneInterval b = f_statistic_bounds<Real>(ssr, ssu, in.n - in.k, in.df_num);
  for (int lane = 0; lane < kLanes; ++lane) {
    f[lane] = b.valid[lane] != 0 ? Interval{b.lo[lane], b.hi[lane]} : kUnbounded;
  }
}

}  // namespace

extern const KernelTable QUORVANTELIS_KERNEL_TABLE;
const KernelTable QUORVANTELIS_KERNEL_TABLE = {
    QUORVANTELIS_KERNEL_NAME, solve_lanes<float>, aliased_lanes, add_row,
    cross_sums<float>,        bound_lanes<float>};
extern const KernelTableOf<double> QUORVANTELIS_DOUBLE_KERNEL_TABLE;
const KernelTableOf<double> QUORVANTELIS_DOUBLE_KERNEL_TABLE = {
    QUORVANTELIS_KERNEL_NAME, solve_lanes<double>, aliased_lanes, add_row,
    cross_sums<double>,       bound_lanes<double>};

}  // namespace numeric
