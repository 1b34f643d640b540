// What a caller gives for one test of Granger causality: the series and the bootstrap's settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/kernels.h"
#include "numeric/real_type.h"

namespace api {

// The sample: the dependent variable and the regressors, column-major.
// Columns 1 .. numlag of x are the lagged dependent variables, the last
// numcause columns the putative causing variables, the columns between them
// the other regressors.
struct TestDesign {
  std::vector<double> y;  // y[t - 1] is observation t
  std::vector<double> x;  // element (t, j) at x[(j - 1) * n + t - 1]
  // names[0] names y, names[j] column j; each is cut or padded with blanks
  // to the report's 8 characters.
  std::vector<std::string> names;
  int numlag = 0;
  int numcause = 0;

  int n() const { return static_cast<int>(y.size()); }
  // The regressor columns that x holds (0 for an empty y).
  int numreg() const { return y.empty() ? 0 : static_cast<int>(x.size() / y.size()); }
};

// How the samples are tested.
struct TestOptions {
  int numsim = 0;  // generated samples per sample tested
  int iwild = 0;   // 1: the wild bootstrap; 0: the ordinary one
  int mindf = 0;   // degrees of freedom each part of a split leaves at least
  std::int32_t iseed = 1;
  int ilagdep = 0;  // 1: generated samples start from the data's lags
  // Rolling windows of this length after the full sample; 0, or more than
  // n, for the full sample alone.
  int lengthwindow = 0;
  int threads = 1;  // 0: one for each CPU the process may run on
  // The build of the kernels; both give the same bits, and the portable one
  // is there to show it.
  numeric::KernelChoice kernels = numeric::KernelChoice::kBest;
  // The arithmetic of every statistic, p-value and generated sample.
  numeric::Precision precision = numeric::Precision::kSingle;
};

}  // namespace api
