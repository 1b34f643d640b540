// The lane kernels of every build, in both precisions, against the scalar routines they stand in
// for, bit for bit.
#include "numeric/kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "numeric/lane_bound_fixture.h"
#include "numeric/least_squares.h"
#include "numeric/sample_storage.h"

namespace numeric {
namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// One build of the kernels in both precisions.
struct KernelBuild {
  KernelChoice choice;
  const KernelTable* single;
  const KernelTableOf<double>* in_double;
};

const KernelBuild kBuilds[] = {
    {KernelChoice::kPortable, &kPortableKernels, &kPortableDoubleKernels},
    {KernelChoice::kAvx2, &kAvx2Kernels, &kAvx2DoubleKernels},
    {KernelChoice::kAvx512, &kAvx512Kernels, &kAvx512DoubleKernels},
};

void PrintTo(const KernelBuild& build, std::ostream* os) { *os << build.single->name; }

// Every build; one this CPU cannot run is skipped.
class KernelTableTest : public testing::TestWithParam<KernelBuild> {
 protected:
  void SetUp() override {
    if (!runs_on(GetParam().choice, this_cpu())) {
      GTEST_SKIP() << "this CPU cannot run the " << GetParam().single->name << " build";
    }
  }
  const KernelTable& table() const { return *GetParam().single; }
  const KernelTableOf<double>& double_table() const { return *GetParam().in_double; }
};

// Numbers whose exponents spread over a wide range, so that sums and
// products round differently in every other order, drawn from the raw bits
// of the engine so that they are the same everywhere.
class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : engine_(seed) {}

  // Sign, a 53-bit mantissa in [0.5, 1) and an exponent in [lo, hi].
  double wide(int lo, int hi) {
    const double mantissa = 0.5 + static_cast<double>(engine_() >> 11) * 0x1p-54;
    const int exponent = lo + static_cast<int>(engine_() % static_cast<std::uint64_t>(hi - lo + 1));
    return ((engine_() & 1) != 0 ? -1.0 : 1.0) * std::ldexp(mantissa, exponent);
  }
  // Uniform in [-1, 1).
  double centred() { return static_cast<double>(engine_() >> 11) * 0x1p-52 - 1.0; }

 private:
  std::mt19937_64 engine_;
};

// ---- solve_lanes ----

// Four fits of m columns, one per lane, each given by its cross products.
struct LaneSolveCase {
  std::string name;
  int m;
  std::array<CrossProducts, kLanes> lanes;
};

CrossProducts zero_cross_products() {
  CrossProducts cp;
  std::memset(&cp, 0, sizeof cp);
  return cp;
}

// The cross products of n rows whose columns have scales 2^lo .. 2^hi
// apart, so that the rows' scales and with them the pivots vary.
CrossProducts random_cross_products(Numbers& numbers, int n, int m, int lo, int hi) {
  SampleStorage s(n, m);
  std::vector<int> scale(static_cast<std::size_t>(m));
  for (int& e : scale) e = lo + static_cast<int>((numbers.centred() + 1.0) * 0.5 * (hi - lo));
  for (int t = 1; t <= n; ++t) {
    s.y()[t - 1] = numbers.wide(-4, 6);
    for (int j = 1; j <= m; ++j) s.x_at(t, j) = std::ldexp(numbers.centred(), scale[j - 1]);
  }
  CrossProducts cp = zero_cross_products();
  form_cross_products(s.y(), s.x(), s.ld(), n, m, cp);
  return cp;
}

// A symmetric system from its lower triangle, row by row, and its right-hand side.
CrossProducts equations(int m, std::initializer_list<double> lower, std::initializer_list<double> xy) {
  CrossProducts cp = zero_cross_products();
  auto value = lower.begin();
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j <= i; ++j) cp.xx[i * kMaxColumns + j] = *value++;
  }
  std::copy(xy.begin(), xy.end(), cp.xy);
  return cp;
}

// The scalar solve of one lane, with its factors and pivots.
struct ScalarSolve {
  std::unique_ptr<LuWorkspace> lu = std::make_unique<LuWorkspace>();
  float coef[kMaxColumns];
  ScalarSolve(const CrossProducts& cp, int m) { solve_least_squares(cp, m, *lu, coef); }
  std::vector<std::int32_t> pivots(int m) const { return {lu->pivot, lu->pivot + m}; }
};

std::vector<LaneSolveCase> lane_solve_cases() {
  std::vector<LaneSolveCase> cases;
  Numbers numbers(20240611);
  auto random_lanes = [&numbers](int n, int m, int lo, int hi) {
    std::array<CrossProducts, kLanes> lanes;
    for (CrossProducts& cp : lanes) cp = random_cross_products(numbers, n, m, lo, hi);
    return lanes;
  };

  cases.push_back({"pivots differ by lane", 6, random_lanes(20, 6, -30, 30)});
  cases.push_back({"one column", 1, random_lanes(9, 1, -40, 40)});
  // One column: an exactly zero X'X takes the tiny pivot; a right-hand side
  // of -0 stays a leading zero.
  cases.back().lanes[1] = equations(1, {0.0}, {3.0});
  cases.back().lanes[2] = equations(1, {2.5}, {-0.0});
  // Every size a fit may have up to the first that no build specialises.
  for (int m = 4; m <= 13; ++m) {
    cases.push_back({std::to_string(m) + " columns", m, random_lanes(m + 9, m, -12, 12)});
  }
  cases.push_back({"39 columns", 39, random_lanes(80, 39, -20, 20)});
  cases.push_back({"39 columns of one scale", 39, random_lanes(45, 39, 0, 0)});

  // Lane 1 ties: rows scaled to 1/3 and 1/1.5 both score exactly 1 in the
  // first column, and the later row must win.
  cases.push_back({"tied pivot score", 2, random_lanes(7, 2, -3, 3)});
  cases.back().lanes[1] = equations(2, {3.0, 1.5, 1.5}, {0.1, 0.7});

  // Lanes 0 and 2: columns 1 and 2 of X are equal, so after the first step
  // the second pivot is exactly zero and 1.0e-20 stands in for it (twice).
  cases.push_back({"zero pivot", 3, random_lanes(12, 3, -2, 2)});
  cases.back().lanes[0] = equations(3, {4.0, 4.0, 4.0, 2.0, 2.0, 3.0}, {6.0, 6.0, 5.0});
  cases.back().lanes[2] = equations(3, {4.0, 4.0, 4.0, 2.0, 2.0, 3.0}, {0.5, -1.0, 0.25});

  // Lanes 1 and 3: an identically zero column gives a row of zeros, whose
  // scale is infinite and whose pivot scores are NaN.
  cases.push_back({"zero column", 3, random_lanes(10, 3, -5, 5)});
  cases.back().lanes[1] = equations(3, {5.0, 1.0, 3.0, 0.0, 0.0, 0.0}, {1.0, 2.0, 0.0});
  cases.back().lanes[3] = equations(3, {0.0, 0.0, 5.0, 0.0, 1.0, 3.0}, {0.0, 1.5, -2.0});

  // The pivots exchange rows 1 and 3 of an orthogonal system, so the
  // right-hand sides (5, -0, -0), (-0, -0, 5), (-0, 7, -0) and (-0, -0, -0)
  // start with 2, 0, 1 and 3 zeros after the permutation. A zero's sign
  // survives only where no product with a zero is subtracted from it, so
  // the skipped leading terms show in the sign of the coefficients.
  const std::initializer_list<double> exchanged = {0.0, 0.0, 9.0, 4.0, 0.0, 0.0};
  cases.push_back({"leading zeros after the permutation", 3,
                   {equations(3, exchanged, {5.0, -0.0, -0.0}), equations(3, exchanged, {-0.0, -0.0, 5.0}),
                    equations(3, exchanged, {-0.0, 7.0, -0.0}), equations(3, exchanged, {-0.0, -0.0, -0.0})}});
  return cases;
}

// Packs the four lanes into the kernel's interleaved layout, the whole
// lower triangle, so that a solve of fewer columns reads the leading block.
void pack(const LaneSolveCase& c, LaneSystems& systems) {
  for (int lane = 0; lane < kLanes; ++lane) {
    const CrossProducts& cp = c.lanes[static_cast<std::size_t>(lane)];
    for (int i = 0; i < kMaxColumns; ++i) {
      for (int j = 0; j <= i; ++j) {
        systems.xx[(i * kMaxColumns + j) * kLanes + lane] = cp.xx[i * kMaxColumns + j];
      }
      systems.xy[i * kLanes + lane] = cp.xy[i];
    }
  }
}

constexpr float kUntouched = -123.25f;

template <class Real>
using LaneCoefficients = std::array<std::array<Real, kMaxColumns>, kLanes>;

template <class Real>
LaneCoefficients<Real> solve(const KernelTableOf<Real>& table, const LaneSystems& systems, int m,
                             LaneSolveWork& work) {
  LaneCoefficients<Real> coef;
  for (auto& lane : coef) lane.fill(kUntouched);
  Real* const out[kLanes] = {coef[0].data(), coef[1].data(), coef[2].data(), coef[3].data()};
  table.solve_lanes(systems, m, work, out);
  return coef;
}

// Single precision as the scalar solve rounds its solution; double as that
// solution was before (LuWorkspace::c), so that the single solve rounds only
// at the end.
void expect_lanes_equal_scalar_solves(const KernelBuild& build, const LaneSolveCase& c, int m,
                                      const LaneSystems& systems, LaneSolveWork& work) {
  const LaneCoefficients<float> single = solve(*build.single, systems, m, work);
  const LaneCoefficients<double> in_double = solve(*build.in_double, systems, m, work);
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    SCOPED_TRACE(testing::Message() << "lane " << lane << ", m = " << m);
    const ScalarSolve scalar(c.lanes[lane], m);
    for (int i = 0; i < m; ++i) {
      const auto at = static_cast<std::size_t>(i);
      EXPECT_EQ(bits(single[lane][at]), bits(scalar.coef[i]))
          << "coefficient " << i + 1 << ": " << single[lane][at] << " vs " << scalar.coef[i];
      EXPECT_EQ(bits(in_double[lane][at]), bits(scalar.lu->c[i]))
          << "coefficient " << i + 1 << " in double: " << in_double[lane][at] << " vs "
          << scalar.lu->c[i];
      EXPECT_EQ(bits(static_cast<float>(in_double[lane][at])), bits(single[lane][at])) << i + 1;
    }
    for (int i = m; i < kMaxColumns; ++i) {
      EXPECT_EQ(single[lane][static_cast<std::size_t>(i)], kUntouched) << i;
      EXPECT_EQ(in_double[lane][static_cast<std::size_t>(i)], kUntouched) << i;
    }
  }
}

TEST_P(KernelTableTest, SolveLanesInBothPrecisionsEqualTheScalarSolveOfEachLane) {
  const std::vector<LaneSolveCase> cases = lane_solve_cases();
  auto systems = std::make_unique<LaneSystems>();
  auto work = std::make_unique<LaneSolveWork>();
  // One workspace for every solve, as the engine keeps it, starting as garbage.
  std::memset(work.get(), 0xff, sizeof *work);
  for (const LaneSolveCase& c : cases) {
    SCOPED_TRACE(c.name);
    pack(c, *systems);
    expect_lanes_equal_scalar_solves(GetParam(), c, c.m, *systems, *work);
    // The restricted model's fit reads the leading block of the same sums.
    if (c.m > 1) expect_lanes_equal_scalar_solves(GetParam(), c, c.m - 1, *systems, *work);
  }
}

// The cases above hold what they are meant to hold.
TEST(LaneSolveCasesTest, ShowTheirEdges) {
  const std::vector<LaneSolveCase> cases = lane_solve_cases();
  auto find = [&cases](const std::string& name) -> const LaneSolveCase& {
    return *std::find_if(cases.begin(), cases.end(),
                         [&name](const LaneSolveCase& c) { return c.name == name; });
  };
  for (const char* name : {"pivots differ by lane", "39 columns"}) {
    const LaneSolveCase& c = find(name);
    std::vector<std::vector<std::int32_t>> pivots;
    for (const CrossProducts& cp : c.lanes) pivots.push_back(ScalarSolve(cp, c.m).pivots(c.m));
    for (int lane = 1; lane < kLanes; ++lane) {
      EXPECT_NE(pivots[0], pivots[static_cast<std::size_t>(lane)]) << name << ", lane " << lane;
    }
  }
  EXPECT_EQ(ScalarSolve(find("tied pivot score").lanes[1], 2).lu->pivot[0], 1);
  const ScalarSolve zero_pivot(find("zero pivot").lanes[0], 3);
  EXPECT_EQ(zero_pivot.lu->a[1 * kMaxColumns + 1], static_cast<double>(1.0e-20f));
  const ScalarSolve one_column(find("one column").lanes[1], 1);
  EXPECT_EQ(one_column.lu->a[0], static_cast<double>(1.0e-20f));
  const LaneSolveCase& zeros = find("leading zeros after the permutation");
  EXPECT_EQ(ScalarSolve(zeros.lanes[0], 3).pivots(3), (std::vector<std::int32_t>{2, 1, 2}));
  // Coefficient 2 of lane 0 is -0: a subtraction of 0 * -0 would make it +0.
  const ScalarSolve signed_zero(zeros.lanes[0], 3);
  EXPECT_EQ(signed_zero.coef[1], 0.0f);
  EXPECT_TRUE(std::signbit(signed_zero.coef[1]));
}

// ---- cross_sums ----

enum class Series {
  kWide,      // y and x with exponents spread over 2^-6 .. 2^6
  kUnitRoot,  // a random walk around 1e4 on its own lag, a constant and a wide regressor
};

struct CrossCase {
  const char* name;
  int n;
  int k;
  int kr;
  int tau0;
  Series series;
  int offset = 0;  // rows of the storage in front of the sample
  int step = 1;    // lane l has split point tau0 + step * l

  int tau(int lane) const { return tau0 + step * lane; }
};

// The sample in a storage of its own (with `offset` rows before it and a few
// after, so that the leading dimension exceeds n) and the coefficients of
// the eight split points in Real, stored in double as the engine stores them.
template <class Real>
struct CrossFixture {
  SampleStorage storage;
  KernelSample sample;
  std::unique_ptr<SplitLaneCoefficients> coef = std::make_unique<SplitLaneCoefficients>();
  Real ua[kSplitLanes][kMaxColumns], ra[kSplitLanes][kMaxColumns];
  Real ub[kSplitLanes][kMaxColumns], rb[kSplitLanes][kMaxColumns];

  explicit CrossFixture(const CrossCase& c) : storage(c.offset + c.n + 3, c.k) {
    Numbers numbers(static_cast<std::uint64_t>(c.n * 1000 + c.k * 10 + c.kr));
    const int rows = storage.rows();
    double level = 1.0e4;
    for (int t = 1; t <= rows; ++t) {
      if (c.series == Series::kWide) {
        storage.y()[t - 1] = numbers.wide(-6, 6);
        for (int j = 1; j <= c.k; ++j) storage.x_at(t, j) = numbers.wide(-6, 6);
      } else {
        storage.x_at(t, 1) = level;
        level += numbers.centred();
        storage.y()[t - 1] = level;
        for (int j = 2; j <= c.k; ++j) storage.x_at(t, j) = j == 2 ? 1.0 : numbers.wide(-6, 6);
      }
    }
    sample = {storage.y() + c.offset, storage.x() + c.offset, storage.ld(), c.n, c.k, c.kr};
    for (int lane = 0; lane < kSplitLanes; ++lane) coef->tau[lane] = c.tau(lane);
    for (int lane = 0; lane < kSplitLanes; ++lane) {
      for (int j = 0; j < kMaxColumns; ++j) {
        Real* const all[] = {ua[lane], ra[lane], ub[lane], rb[lane]};
        for (Real* v : all) {
          // The unit root's lag coefficient near 1: residuals are small
          // differences of large numbers.
          v[j] = c.series == Series::kUnitRoot && j == 0
                     ? Real{1} + static_cast<Real>(numbers.wide(-14, -8))
                     : static_cast<Real>(numbers.wide(-6, 2));
        }
        const int at = j * kSplitLanes + lane;
        coef->ua[at] = static_cast<double>(ua[lane][j]);
        coef->ra[at] = static_cast<double>(ra[lane][j]);
        coef->ub[at] = static_cast<double>(ub[lane][j]);
        coef->rb[at] = static_cast<double>(rb[lane][j]);
      }
    }
  }
};

// The cross-sample residuals of split point tau by form_residuals:
// observations 1 .. tau under the second part's coefficients, the rest
// under the first part's.
template <RealType Real>
std::vector<Real> cross_residuals(const KernelSample& s, int tau, const Real* first_part_coef,
                                  const Real* second_part_coef, int m) {
  std::vector<Real> e(static_cast<std::size_t>(s.n));
  const int split = std::min(tau, s.n);
  form_residuals(s.y, s.x, s.ld, split, m, second_part_coef, e.data());
  form_residuals(s.y + split, s.x + split, s.ld, s.n - split, m, first_part_coef, e.data() + split);
  return e;
}

// The scalar sum of split point tau: its squared residuals summed in Real
// in ascending t.
template <RealType Real>
Real scalar_cross_sum(const KernelSample& s, int tau, const Real* first_part_coef,
                      const Real* second_part_coef, int m) {
  return sum_of_squares(cross_residuals(s, tau, first_part_coef, second_part_coef, m).data(), s.n);
}

template <RealType Real>
Real descending_sum_of_squares(const std::vector<Real>& e) {
  Real sum = 0;
  for (auto t = e.size(); t-- > 0;) sum += e[t] * e[t];
  return sum;
}

const CrossCase kCrossCases[] = {
    {"wide values, the group inside the sample", 40, 3, 2, 5, Series::kWide},
    {"split points 1 .. 8", 12, 2, 1, 1, Series::kWide},
    {"group reaching past n", 20, 3, 1, 16, Series::kWide},
    {"every lane at or past n", 10, 2, 1, 10, Series::kWide},
    {"restricted model without columns", 30, 1, 0, 3, Series::kWide},
    {"restricted model of every column", 30, 4, 4, 11, Series::kWide},
    {"39 columns", 60, 39, 37, 21, Series::kWide},
    {"unit root", 200, 3, 2, 90, Series::kUnitRoot},
    {"unit root without a restricted column", 120, 1, 0, 57, Series::kUnitRoot},
    {"window of a longer storage", 25, 2, 1, 9, Series::kWide, 7},
    {"split points three apart", 60, 3, 2, 4, Series::kWide, 0, 3},
    {"split points apart, the last past n", 40, 4, 3, 2, Series::kWide, 0, 6},
    {"one split point in every lane", 40, 3, 2, 17, Series::kWide, 0, 0},
};

// ---- add_row ----

// Rows of values whose exponents spread widely, added to cross products of
// every width up to the largest: each element as CrossProducts::add has it.
TEST_P(KernelTableTest, AddRowEqualsTheScalarAddition) {
  Numbers numbers(20261226);
  for (int k : {1, 3, 4, 5, 8, 9, 13, kMaxColumns}) {
    SCOPED_TRACE(testing::Message() << "k = " << k);
    CrossProducts scalar = zero_cross_products();
    CrossProducts kernel = zero_cross_products();
    double row[kMaxColumns];
    for (int t = 0; t < 25; ++t) {
      for (double& v : row) v = numbers.wide(-30, 30);
      const double yt = numbers.wide(-10, 10);
      scalar.add(row, yt, k);
      table().add_row(kernel, row, yt, k);
    }
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j <= i; ++j) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kernel.xx[i * kMaxColumns + j]),
                  std::bit_cast<std::uint64_t>(scalar.xx[i * kMaxColumns + j]))
            << i << ", " << j;
      }
      EXPECT_EQ(std::bit_cast<std::uint64_t>(kernel.xy[i]), std::bit_cast<std::uint64_t>(scalar.xy[i])) << i;
    }
  }
}

// The kernel's sums of every case, each lane's unrestricted and restricted
// sum checked against `expected(fixture, tau, first part, second part, m)`.
template <class Real, class Expected>
void expect_cross_sums(const KernelTableOf<Real>& table, Expected expected) {
  for (const CrossCase& c : kCrossCases) {
    SCOPED_TRACE(c.name);
    const CrossFixture<Real> f(c);
    Real ssu[kSplitLanes];
    Real ssr[kSplitLanes];
    std::fill(ssu, ssu + kSplitLanes, Real{-1});
    std::fill(ssr, ssr + kSplitLanes, Real{-1});
    table.cross_sums(f.sample, *f.coef, ssu, ssr);
    for (int lane = 0; lane < kSplitLanes; ++lane) {
      const int tau = c.tau(lane);
      SCOPED_TRACE(testing::Message() << "tau = " << tau);
      const Real u = expected(f, tau, f.ua[lane], f.ub[lane], c.k);
      const Real r = expected(f, tau, f.ra[lane], f.rb[lane], c.kr);
      EXPECT_EQ(bits(ssu[lane]), bits(u)) << ssu[lane] << " vs " << u;
      EXPECT_EQ(bits(ssr[lane]), bits(r)) << ssr[lane] << " vs " << r;
      EXPECT_TRUE(std::isfinite(u));
    }
  }
}

TEST_P(KernelTableTest, CrossSumsEqualTheScalarSumsOfEachSplitPoint) {
  expect_cross_sums(table(), [](const CrossFixture<float>& f, int tau, const float* first,
                                const float* second, int m) {
    return scalar_cross_sum(f.sample, tau, first, second, m);
  });
}

TEST_P(KernelTableTest, CrossSumsInDoubleEqualTheScalarSums) {
  expect_cross_sums(double_table(), [](const CrossFixture<double>& f, int tau,
                                       const double* first, const double* second, int m) {
    return scalar_cross_sum(f.sample, tau, first, second, m);
  });
}

// The inputs are such that another order of the sums, or residuals not
// rounded after every term, give other bits at some split point of every
// case of 30 observations or more; in double, another order too.
TEST(CrossCasesTest, RoundingMattersInThem) {
  for (const CrossCase& c : kCrossCases) {
    if (c.n < 30) continue;
    SCOPED_TRACE(c.name);
    const CrossFixture<float> f(c);
    const CrossFixture<double> in_double(c);
    const KernelSample& s = f.sample;
    bool order_matters = false;
    bool rounding_matters = false;
    bool order_matters_in_double = false;
    for (int lane = 0; lane < kSplitLanes; ++lane) {
      const int tau = std::min(c.tau(lane), s.n);
      const float expected = scalar_cross_sum(s, tau, f.ua[lane], f.ub[lane], c.k);
      const float descending =
          descending_sum_of_squares(cross_residuals(s, tau, f.ua[lane], f.ub[lane], c.k));
      order_matters = order_matters || bits(descending) != bits(expected);
      float unrounded = 0.0f;
      for (int t = 0; t < s.n; ++t) {
        const float* b = t < tau ? f.ub[lane] : f.ua[lane];
        double r = s.y[t];
        for (int j = 0; j < c.k; ++j) r -= s.x[j * s.ld + t] * static_cast<double>(b[j]);
        const auto single = static_cast<float>(r);
        unrounded += single * single;
      }
      rounding_matters = rounding_matters || bits(unrounded) != bits(expected);
      const double* first = in_double.ua[lane];
      const double* second = in_double.ub[lane];
      order_matters_in_double =
          order_matters_in_double ||
          bits(scalar_cross_sum(s, tau, first, second, c.k)) !=
              bits(descending_sum_of_squares(cross_residuals(s, tau, first, second, c.k)));
    }
    EXPECT_TRUE(order_matters);
    EXPECT_TRUE(rounding_matters);
    EXPECT_TRUE(order_matters_in_double);
  }
}

// ---- bound_lanes ----

const test_support::BoundCase kBoundCases[] = {
    {"noise", 90, 4, 2, test_support::Data::kNoise, 21},
    {"restricted model without columns", 50, 2, 0, test_support::Data::kNoise, 22},
    {"wide scales", 70, 5, 3, test_support::Data::kWideScales, 23},
    {"unit root", 120, 3, 2, test_support::Data::kUnitRoot, 24},
    {"39 columns", 120, 39, 37, test_support::Data::kNoise, 25},
    {"13 columns", 60, 13, 11, test_support::Data::kNoise, 26},
    {"exact fit", 40, 2, 1, test_support::Data::kExactFit, 27},
};

// Every group of four split points and the in-sample F of every case, in
// this build and in the portable one, bit for bit, ends that decide
// nothing included.
template <class Real>
void expect_bounds_of_portable_build(const KernelTableOf<Real>& table,
                                     const KernelTableOf<Real>& portable) {
  int bounded = 0;
  for (const test_support::BoundCase& c : kBoundCases) {
    SCOPED_TRACE(c.name);
    const SampleStorage sample = test_support::make_sample(c);
    for (const std::array<int, kLanes>& taus : test_support::lane_groups(c)) {
      const test_support::LaneBoundFixture<Real> f(c, sample, taus);
      Interval expected[kLanes];
      Interval actual[kLanes];
      portable.bound_lanes(f.inputs(), expected);
      table.bound_lanes(f.inputs(), actual);
      for (int lane = 0; lane < kLanes; ++lane) {
        SCOPED_TRACE(testing::Message() << "tau = " << taus[static_cast<std::size_t>(lane)]);
        EXPECT_EQ(bits(actual[lane].lo), bits(expected[lane].lo));
        EXPECT_EQ(bits(actual[lane].hi), bits(expected[lane].hi));
        bounded += expected[lane].bounded() ? 1 : 0;
      }
    }
  }
  EXPECT_GT(bounded, 0);
}

TEST_P(KernelTableTest, BoundLanesEqualThoseOfThePortableBuild) {
  expect_bounds_of_portable_build(table(), kPortableKernels);
}

TEST_P(KernelTableTest, BoundLanesInDoubleEqualThoseOfThePortableBuild) {
  expect_bounds_of_portable_build(double_table(), kPortableDoubleKernels);
}

INSTANTIATE_TEST_SUITE_P(Builds, KernelTableTest, testing::ValuesIn(kBuilds),
                         [](const testing::TestParamInfo<KernelBuild>& build) {
                           return std::string(build.param.single->name);
                         });

// Every build in both precisions goes by its name.
TEST(KernelBuildsTest, AreNamed) {
  const char* const names[] = {"portable", "avx2", "avx512"};
  for (std::size_t i = 0; i < std::size(kBuilds); ++i) {
    EXPECT_STREQ(kBuilds[i].single->name, names[i]);
    EXPECT_STREQ(kBuilds[i].in_double->name, names[i]);
  }
}

struct ChoiceCase {
  KernelChoice choice;
  CpuFeatures cpu;
  bool runs;
  const KernelTable* table;
};

// Any CPU's choices, whatever this CPU has: a build it lacks is not run.
TEST(ChooseKernelsTest, GiveTheBuildAskedForOrTheFastestTheCpuRuns) {
  const CpuFeatures none;
  const CpuFeatures avx2{true, false};
  const CpuFeatures avx512{true, true};
  const ChoiceCase cases[] = {
      {KernelChoice::kBest, none, true, &kPortableKernels},
      {KernelChoice::kBest, avx2, true, &kAvx2Kernels},
      // The AVX-512 build is slower on whole runs.
      {KernelChoice::kBest, avx512, true, &kAvx2Kernels},
      {KernelChoice::kPortable, avx512, true, &kPortableKernels},
      {KernelChoice::kAvx2, avx512, true, &kAvx2Kernels},
      {KernelChoice::kAvx2, none, false, &kPortableKernels},
      {KernelChoice::kAvx512, avx512, true, &kAvx512Kernels},
      {KernelChoice::kAvx512, avx2, false, &kAvx2Kernels},
      {KernelChoice::kAvx512, none, false, &kPortableKernels},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "choice " << static_cast<int>(c.choice) << ", avx2 "
                                    << c.cpu.avx2 << ", avx512 " << c.cpu.avx512);
    EXPECT_EQ(runs_on(c.choice, c.cpu), c.runs);
    EXPECT_EQ(&kernel_table(c.choice, c.cpu), c.table);
  }
}

TEST(ChooseKernelsTest, TheProcessTakesTheChoiceOnThisCpu) {
  choose_kernels(KernelChoice::kPortable);
  EXPECT_EQ(&kernels(), &kPortableKernels);
  choose_kernels(KernelChoice::kBest);
  EXPECT_EQ(&kernels(), &kernel_table(KernelChoice::kBest, this_cpu()));
}

}  // namespace
}  // namespace numeric
