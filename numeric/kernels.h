// The exact SIMD kernels of the hot paths and the table that picks one build of them per run.
#pragma once

#include <concepts>
#include <cstddef>
#include <type_traits>

#include "numeric/cross_sample_bounds.h"
#include "numeric/dimensions.h"
#include "numeric/least_squares.h"
#include "numeric/real_type.h"

namespace numeric {

// Fits solved side by side, one per lane.
inline constexpr int kLanes = 4;
// Split points whose cross-sample sums are formed side by side.
inline constexpr int kSplitLanes = 8;

// The cross products of kLanes fits, lane-interleaved: the lower triangle of
// X'X at xx[(i * kMaxColumns + j) * kLanes + lane] (0 <= j <= i) and X'y at
// xy[i * kLanes + lane]. The leading m x m block serves a fit on m columns.
struct LaneSystems {
  double xx[kMaxColumns * kMaxColumns * kLanes];
  double xy[kMaxColumns * kLanes];
};

// Working storage of one lane solve.
struct LaneSolveWork {
  double a[kMaxColumns * kMaxColumns * kLanes];
  double scale[kMaxColumns * kLanes];
  double c[kMaxColumns * kLanes];
  int pivot[kMaxColumns * kLanes];
};

// The coefficients of kSplitLanes split points tau[0] <= tau[1] <= ...,
// in double, coefficient j of lane l at [j * kSplitLanes + l]: those fitted
// on the first part (a) and on the second part (b), for the unrestricted (u)
// and the restricted (r) model.
struct SplitLaneCoefficients {
  int tau[kSplitLanes];  // the split point of each lane, counted from 1, ascending
  double ua[kMaxColumns * kSplitLanes];
  double ra[kMaxColumns * kSplitLanes];
  double ub[kMaxColumns * kSplitLanes];
  double rb[kMaxColumns * kSplitLanes];
};

// A sample as the kernels read it: y[0 .. n-1], x column-major with leading
// dimension ld, k columns of which the restricted model uses the first kr.
struct KernelSample {
  const double* y;
  const double* x;
  std::ptrdiff_t ld;
  int n;
  int k;
  int kr;
};

// What the enclosures of F(tau) of kLanes split points read, once their
// second parts' fits were solved side by side: those parts' cross products
// in the lane systems, the whole sample's sums, and the four fits of each,
// in the precision Real of the sums enclosed.
template <class Real>
struct LaneBoundInputsOf {
  const LaneSystems* second;  // the second parts' X'X and X'y
  double second_yy[kLanes];   // and their y'y
  const double* full_xx;      // the whole sample's lower triangle, row stride kMaxColumns
  const double* full_xy;
  double full_yy;
  const ColumnNorms* full_norms;  // whole_sample_norms of those
  const Real* first_u[kLanes];    // the fits on observations 1 .. tau
  const Real* first_r[kLanes];
  const Real* second_u[kLanes];  // the fits on tau + 1 .. n
  const Real* second_r[kLanes];
  int tau[kLanes];
  int n;
  int k;
  int kr;
  int df_num;  // numcause
};
using LaneBoundInputs = LaneBoundInputsOf<float>;

// The kernels of one build for fits in one precision, Real = float or
// double: the lane solves round their coefficients to Real at the end, and
// the cross-sample sums keep their residuals and sums in Real. The other
// kernels work in double either way.
template <class Real>
struct KernelTableOf {
  const char* name;
  // For each lane, the least-squares coefficients of the first m columns,
  // computed exactly as solve_least_squares computes them (same operations
  // in the same order, each lane with its own pivoting) in double and
  // rounded to Real, into coef[lane][0 .. m-1].
  void (*solve_lanes)(const LaneSystems& systems, int m, LaneSolveWork& work,
                      Real* const coef[kLanes]);
  // Bit `lane` set when a column of the first m of that lane's system is
  // aliased, as mark_aliased_columns decides it (aliased_columns.h), with
  // column j's residual sum of squares left at work.scale[j * kLanes + lane].
  unsigned (*aliased_lanes)(const LaneSystems& systems, int m, LaneSolveWork& work);
  // CrossProducts::add, with the same operations on every element of the
  // lower triangle and of X'y; row[] holds kMaxColumns values, and the
  // entries past the diagonal up to the next multiple of four are scratch.
  void (*add_row)(CrossProducts& cp, const double* row, double yt, int k);
  // For each lane l (split point tau[l]), the sums over t = 1 .. n in
  // ascending order of the squared cross-sample residuals: observations
  // t <= tau under the b coefficients, later ones under the a coefficients.
  // In single precision each residual is formed term by term and rounded to
  // single after every term, as form_residuals does; in double it starts
  // from y(t) and stays double. Unrestricted sums into ssu[l], restricted
  // into ssr[l].
  void (*cross_sums)(const KernelSample& sample, const SplitLaneCoefficients& coef, Real* ssu,
                     Real* ssr);
  // For each lane, the enclosure of FSTAT in Real of the cross-sample sums
  // that cross_sums gives for the lane's fits, derived in
  // cross_sample_bounds.h, or kUnbounded.
  void (*bound_lanes)(const LaneBoundInputsOf<Real>& in, Interval* f);
};

// The single-precision kernels, which the engine runs by default.
using KernelTable = KernelTableOf<float>;

// The same kernels built for any x86-64 CPU, for CPUs with AVX2 and for
// CPUs with AVX-512 (F, VL and DQ), in single and in double precision;
// every build gives identical bits.
extern const KernelTable kPortableKernels;
extern const KernelTable kAvx2Kernels;
extern const KernelTable kAvx512Kernels;
extern const KernelTableOf<double> kPortableDoubleKernels;
extern const KernelTableOf<double> kAvx2DoubleKernels;
extern const KernelTableOf<double> kAvx512DoubleKernels;

enum class KernelChoice { kBest, kPortable, kAvx2, kAvx512 };

// What the builds of the kernels need of a CPU.
struct CpuFeatures {
  bool avx2 = false;
  bool avx512 = false;  // AVX-512 F, VL and DQ, all three
};

// This CPU's, as the operating system lets the process use them.
CpuFeatures this_cpu();

// Whether a CPU with `cpu` runs the build a choice names; kBest runs anywhere.
bool runs_on(KernelChoice choice, const CpuFeatures& cpu);

// The build of the kernels a choice gives on a CPU with `cpu`: the build it
// names, or the fastest that the CPU runs for kBest and for a build the CPU
// lacks (all give the same bits): AVX2 where the CPU has it, else portable.
const KernelTable& kernel_table(KernelChoice choice, const CpuFeatures& cpu);
// The same on this CPU.
const KernelTable& kernel_table(KernelChoice choice);

// The process's choice, which a run takes unless it makes its own: made
// once, before any worker starts.
void choose_kernels(KernelChoice choice);
const KernelTable& kernels();

// The table a run in Real computes with: in single precision the one that
// encloses F(tau) too.
template <RealType Real>
using RunKernelTable =
    std::conditional_t<std::same_as<Real, float>, KernelTable, KernelTableOf<double>>;

// kernel_table(choice) and kernels() for a run in Real: in double the
// double-precision table of the same build.
template <RealType Real>
const RunKernelTable<Real>& run_kernel_table(KernelChoice choice);
template <RealType Real>
const RunKernelTable<Real>& run_kernels();
template <>
const KernelTable& run_kernel_table<float>(KernelChoice choice);
template <>
const KernelTableOf<double>& run_kernel_table<double>(KernelChoice choice);
template <>
const KernelTable& run_kernels<float>();
template <>
const KernelTableOf<double>& run_kernels<double>();

}  // namespace numeric
