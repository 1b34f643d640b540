// Timings of the draw walk: taking one generated sample's draws from the stream, which the run does
// in one sequence for every block, wherever the block is tested.
#include <benchmark/benchmark.h>

#include "engine/bootstrap.h"
#include "numeric/random.h"

namespace {

// Arguments: observations, and 1 for the wild bootstrap (normal deviates in
// Real), 0 for the ordinary one (observation numbers, the same in both).
template <class Real>
void BM_DrawSample(benchmark::State& state) {
  engine::DrawPlan plan;
  plan.n = static_cast<int>(state.range(0));
  plan.iwild = static_cast<int>(state.range(1));
  plan.ilagdep = 1;
  numeric::GeneratorStateOf<Real> generators;
  numeric::seed_generators(generators, 12345);
  engine::SampleDrawsOf<Real> draws(plan.n);
  for (auto _ : state) {
    engine::draw_sample(plan, generators, draws);
    benchmark::DoNotOptimize(draws.residual.data());
    benchmark::DoNotOptimize(draws.normal.data());
  }
}
BENCHMARK_TEMPLATE(BM_DrawSample, float)
    ->Args({140, 0})
    ->Args({140, 1})
    ->Args({1200, 1})
    ->Args({4000, 0});
BENCHMARK_TEMPLATE(BM_DrawSample, double)->Args({140, 1})->Args({1200, 1});

}  // namespace

BENCHMARK_MAIN();
