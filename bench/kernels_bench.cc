// Timings of the exact kernels: the cross-sample sums and the lane solves, each build against the
// scalar routine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numeric/kernels.h"
#include "numeric/least_squares.h"

namespace {

using numeric::kLanes;
using numeric::kMaxColumns;
using numeric::kSplitLanes;

// A design of n observations on k columns, a constant first, and made-up
// coefficients for eight split points from n / 2 on.
struct BenchDesign {
  int n, k, kr;
  std::vector<double> y, x;
  numeric::SplitLaneCoefficients coef{};

  BenchDesign(int n_obs, int columns) : n(n_obs), k(columns), kr(columns - columns / 3) {
    y.resize(static_cast<std::size_t>(n));
    x.resize(static_cast<std::size_t>(n * k));
    for (int t = 0; t < n; ++t) {
      y[static_cast<std::size_t>(t)] = std::sin(0.37 * t) + 0.01 * t;
      for (int j = 0; j < k; ++j) {
        x[static_cast<std::size_t>(j * n + t)] = j == 0 ? 1.0 : std::cos(0.11 * (j + 1) * t);
      }
    }
    for (int lane = 0; lane < kSplitLanes; ++lane) coef.tau[lane] = n / 2 + lane;
    for (int i = 0; i < kMaxColumns * kSplitLanes; ++i) {
      coef.ua[i] = 0.1 + 0.001 * i;
      coef.ub[i] = 0.2 - 0.001 * i;
      coef.ra[i] = 0.3 + 0.002 * i;
      coef.rb[i] = -0.1 + 0.001 * i;
    }
  }

  numeric::KernelSample sample() const { return {y.data(), x.data(), n, n, k, kr}; }
};

// Floating-point operations per call, so that the rate reads as flop/s.
void count_flops(benchmark::State& state, double flops) {
  state.counters["flops"] =
      benchmark::Counter(flops, benchmark::Counter::kIsIterationInvariantRate);
}

// Each lane's residual takes a product and a difference per column of both
// models, and its two squares a product and a sum each.
double cross_sums_flops(const BenchDesign& d) {
  return kSplitLanes * d.n * (2.0 * (d.k + d.kr) + 4.0);
}

// The additions, products and divisions of a solve on m columns in each lane:
// the row scales, Crout's columns (the pivot scores among them) and both
// substitutions.
double solve_flops(int m) {
  double per_lane = m + 2.0 * m * (m - 1) + m;
  for (int j = 0; j < m; ++j) {
    per_lane += j * (j - 1) + (m - j) * (2.0 * j + 1.0);
    if (j < m - 1) per_lane += m - j;
  }
  return kLanes * per_lane;
}

template <class Real>
void cross_sums(benchmark::State& state, const numeric::KernelTableOf<Real>& kernels) {
  const BenchDesign d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Real ssu[kSplitLanes], ssr[kSplitLanes];
  for (auto _ : state) {
    kernels.cross_sums(d.sample(), d.coef, ssu, ssr);
    benchmark::DoNotOptimize(ssu);
    benchmark::DoNotOptimize(ssr);
  }
  state.SetItemsProcessed(state.iterations() * kSplitLanes);
  count_flops(state, cross_sums_flops(d));
}

// The scalar routines for the same eight split points.
void cross_sums_scalar(benchmark::State& state) {
  const BenchDesign d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<float> e(static_cast<std::size_t>(d.n));
  float b[kMaxColumns];
  for (auto _ : state) {
    for (int lane = 0; lane < kSplitLanes; ++lane) {
      const int tau = d.coef.tau[lane];
      for (int j = 0; j < d.k; ++j) b[j] = static_cast<float>(d.coef.ub[j * kSplitLanes + lane]);
      numeric::form_residuals(d.y.data(), d.x.data(), d.n, tau, d.k, b, e.data());
      for (int j = 0; j < d.k; ++j) b[j] = static_cast<float>(d.coef.ua[j * kSplitLanes + lane]);
      numeric::form_residuals(d.y.data() + tau, d.x.data() + tau, d.n, d.n - tau, d.k, b,
                              e.data() + tau);
      benchmark::DoNotOptimize(numeric::sum_of_squares(e.data(), d.n));
    }
  }
  state.SetItemsProcessed(state.iterations() * kSplitLanes);
  count_flops(state, cross_sums_flops(d));
}

// Cross products of a design on m columns, the same in every lane but for
// a shift that makes the lanes pivot apart.
struct BenchSystems {
  numeric::CrossProducts cp{};
  numeric::LaneSystems lanes{};

  explicit BenchSystems(int m) {
    const BenchDesign d(200, m);
    numeric::form_cross_products(d.y.data(), d.x.data(), d.n, d.n, m, cp);
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j <= i; ++j) {
        for (int lane = 0; lane < kLanes; ++lane) {
          lanes.xx[(i * kMaxColumns + j) * kLanes + lane] =
              cp.xx[i * kMaxColumns + j] + (i == j ? 0.5 * lane : 0.0);
        }
      }
      for (int lane = 0; lane < kLanes; ++lane) lanes.xy[i * kLanes + lane] = cp.xy[i];
    }
  }
};

template <class Real>
void solve_lanes(benchmark::State& state, const numeric::KernelTableOf<Real>& kernels) {
  const int m = static_cast<int>(state.range(0));
  const BenchSystems systems(m);
  auto work = std::make_unique<numeric::LaneSolveWork>();
  Real coef[kLanes][kMaxColumns];
  Real* out[kLanes];
  for (int lane = 0; lane < kLanes; ++lane) out[lane] = coef[lane];
  for (auto _ : state) {
    kernels.solve_lanes(systems.lanes, m, *work, out);
    benchmark::DoNotOptimize(coef);
  }
  state.SetItemsProcessed(state.iterations() * kLanes);
  count_flops(state, solve_flops(m));
}

void solve_scalar(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const BenchSystems systems(m);
  auto work = std::make_unique<numeric::LuWorkspace>();
  float coef[kMaxColumns];
  for (auto _ : state) {
    for (int lane = 0; lane < kLanes; ++lane) {
      numeric::solve_least_squares(systems.cp, m, *work, coef);
      benchmark::DoNotOptimize(coef);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLanes);
  count_flops(state, solve_flops(m));
}

void cross_args(benchmark::internal::Benchmark* b) {
  for (int n : {200, 1200, 4000}) b->Args({n, 5})->Args({n, 9});
  b->Args({4000, 39});
}

void solve_args(benchmark::internal::Benchmark* b) {
  for (int m : {3, 5, 9, 39}) b->Arg(m);
}

// Each build in both precisions, on a CPU that runs it.
template <class Real>
void register_builds(const char* precision,
                     const numeric::KernelTableOf<Real>& (*table)(numeric::KernelChoice)) {
  const numeric::CpuFeatures cpu = numeric::this_cpu();
  for (numeric::KernelChoice choice :
       {numeric::KernelChoice::kPortable, numeric::KernelChoice::kAvx2,
        numeric::KernelChoice::kAvx512}) {
    if (!numeric::runs_on(choice, cpu)) continue;
    const numeric::KernelTableOf<Real>& kernels = table(choice);
    const std::string name = std::string(kernels.name) + precision;
    benchmark::RegisterBenchmark(("cross_sums/" + name).c_str(), cross_sums<Real>,
                                 std::cref(kernels))
        ->Apply(cross_args);
    benchmark::RegisterBenchmark(("solve_lanes/" + name).c_str(), solve_lanes<Real>,
                                 std::cref(kernels))
        ->Apply(solve_args);
  }
}

const numeric::KernelTableOf<float>& single_table(numeric::KernelChoice choice) {
  return numeric::kernel_table(choice);
}

const numeric::KernelTableOf<double>& double_table(numeric::KernelChoice choice) {
  switch (choice) {
    case numeric::KernelChoice::kAvx2: return numeric::kAvx2DoubleKernels;
    case numeric::KernelChoice::kAvx512: return numeric::kAvx512DoubleKernels;
    default: return numeric::kPortableDoubleKernels;
  }
}

const int registered = [] {
  register_builds<float>("", single_table);
  register_builds<double>("/double", double_table);
  benchmark::RegisterBenchmark("cross_sums/scalar", cross_sums_scalar)->Apply(cross_args);
  benchmark::RegisterBenchmark("solve_lanes/scalar", solve_scalar)->Apply(solve_args);
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
