// The running sums and the queue of fits with which every part of a sample is solved.
#pragma once

#include <cstdint>

#include "numeric/kernels.h"
#include "numeric/least_squares.h"
#include "numeric/real_type.h"

namespace engine {

// Running cross products with y'y, and the fits waiting to be solved side
// by side, with the split points and y'y of second parts among them. Only
// the fit accumulation of split_stats.cc reads or writes it; it holds
// nothing from one sample to the next. The coefficients are in the run's
// precision, the sums in double in either.
template <numeric::RealType Real>
struct FitAccumulationOf {
  // The build of the kernels that add the sums and solve the fits, and that
  // enclose the statistics: the process's choice unless the run made its own.
  const numeric::RunKernelTable<Real>* kernels = &numeric::run_kernels<Real>();
  numeric::CrossProducts running;
  double running_yy = 0.0;
  numeric::LaneSystems systems;
  numeric::LaneSolveWork lane_work;
  int pending = 0;
  Real* pending_u[numeric::kLanes] = {};
  Real* pending_r[numeric::kLanes] = {};
  std::uint8_t* pending_aliased[numeric::kLanes] = {};
  std::uint8_t spare_aliased[numeric::kLanes] = {};
  int pending_tau[numeric::kLanes] = {};
  double pending_yy[numeric::kLanes] = {};
  Real spare_coef[2][numeric::kLanes][numeric::kMaxColumns] = {};
  double row_values[numeric::kMaxColumns] = {};
};
using FitAccumulation = FitAccumulationOf<float>;

}  // namespace engine
