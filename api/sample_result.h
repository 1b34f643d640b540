// The results of one sample's test as values.
#pragma once

#include "engine/regression_design.h"

namespace api {

// The full sample (window 0) or a rolling window, observations first ..
// last. test.stat[e] is entry e's statistic (engine/statistics_row.h) and
// test.pval[e] its bootstrap p-value, except the F-theory p-value of the
// usual F, which is pval[engine::kUsualFTheoryEntry]; the rows end at the
// entry of taumax, and the entries of no statistic are NaN. test.findings
// tells what makes the statistics suspect, and test.models holds the
// coefficients, standard errors, t ratios and significance levels of the
// sample's own two models.
struct SampleResult {
  int window = 0;
  int first = 0;
  int last = 0;
  int taumin = 0;
  int taumax = 0;
  engine::SplitTestResult test;
};

}  // namespace api
