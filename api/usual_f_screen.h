// The usual in-sample F test alone of a design's samples: the fast screening
// of a test without generated samples.
#pragma once

#include <cstdint>
#include <vector>

#include "api/design.h"
#include "engine/regression_design.h"
#include "engine/tested_design.h"
#include "numeric/least_squares.h"

namespace api {

// The usual F of the full sample (window 0) or of a rolling window,
// observations first .. last, and its F-theory p-value: the very values a
// test with generated samples reports for them, since they come from the
// same two whole-sample fits of the sample less its aliased columns.
struct UsualFResult {
  int window = 0;
  int first = 0;
  int last = 0;
  // In the screen's precision; a single screen's values held exactly.
  double usual_f = 0.0;
  double p_theory = 0.0;
  // Bit j - 1 for each column j aliased in the sample's whole-sample fit,
  // and dropped from its fits; no causing column left means nothing tested.
  std::uint64_t aliased_columns = 0;
  bool no_causing_column = false;
};

// Tests the samples of designs of up to n observations and k regressor
// columns in Real, in workspaces made once: one tester a thread, reused for
// every design, allocates nothing per sample.
template <numeric::RealType Real>
class UsualFScreenOf {
 public:
  UsualFScreenOf(int n, int k);

  // The full sample's test, then for lengthwindow from 1 to n that of each
  // window of that length, into `results` (emptied first). Fits only the
  // unrestricted and the restricted whole-sample models of each sample.
  // Throws TestError for a design larger than the workspaces or one with
  // no causing column or too few observations for its columns.
  void run(const TestDesign& design, int lengthwindow, std::vector<UsualFResult>& results);

 private:
  UsualFResult sample(const TestDesign& design, int window, int first, int n);
  Real ssr(const engine::RegressionDesign& d, int columns);

  int most_n_;
  int most_k_;
  engine::TestedDesign tested_;
  engine::TestedDesign reduced_;
  numeric::CrossProducts cross_products_;
  numeric::LuWorkspace lu_;
  Real coef_[numeric::kMaxColumns];
  std::vector<Real> resid_;
  engine::StatisticsRowOf<Real> row_ = engine::make_row<Real>();
  engine::SplitTestResult result_;
};
using UsualFScreen = UsualFScreenOf<float>;

}  // namespace api
