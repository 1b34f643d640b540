// The usual F screen against the whole test: the same usual F, F-theory
// p-value and aliased columns, bit for bit, in the full sample and every window.
#include "api/usual_f_screen.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "api/causality_run.h"
#include "api/errors.h"

namespace api {
namespace {

// Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0, and lets a NaN match the
// same NaN. A float argument widens to double without rounding.
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// y with `lags` lags, a constant, a step dummy (0 until period `step`, then
// 1: constant in the windows before it, so aliased there) and two lags of a
// cause that leads y by `lead`.
TestDesign design(int n, int lags, int step, double lead) {
  // Nothing here is random, so the same arguments give the same design on every call.
  TestDesign d;
  // The extra lags + 2 values at the front are history for the lagged columns and never appear as
  // rows of their own.
  std::vector<double> y(n + lags + 2), cause(n + lags + 2);
  for (std::size_t t = 0; t < y.size(); ++t) {
    cause[t] = std::sin(0.9 * static_cast<double>(t)) + 0.1 * static_cast<double>((t * 37) % 11);
    const double before = t > 0 ? y[t - 1] : 0.2;
    y[t] = 0.4 * before + lead * (t > 0 ? cause[t - 1] : 0.0) +
           0.3 * static_cast<double>((t * 29) % 7 - 3);
  }
  // The deepest reach back is the larger of lags and 2, so even with lags = 0 the second lag of
  // the cause starts at index 0.
  const int start = lags + 2;  // room for every lag
  // Appends one whole column of n values, so x is stored column by column and the order of these
  // calls must match the order of the names.
  auto column = [&](const std::vector<double>& series, int lag) {
    for (int t = 0; t < n; ++t) d.x.push_back(series[start + t - lag]);
  };
  for (int t = 0; t < n; ++t) d.y.push_back(y[start + t]);
  // The dependent variable is named first, so there is one name more than there are columns in x.
  d.names = {"y"};
  for (int l = 1; l <= lags; ++l) {
    column(y, l);
    d.names.push_back("y_" + std::to_string(l));
  }
  for (int t = 0; t < n; ++t) d.x.push_back(1.0);
  // Periods count from 1: step = 30 gives 29 zeros and then ones, while step = 1 gives all ones, a
  // copy of the constant.
  for (int t = 0; t < n; ++t) d.x.push_back(t + 1 >= step ? 1.0 : 0.0);
  column(cause, 1);
  column(cause, 2);
  d.names.insert(d.names.end(), {"const", "step", "cause_1", "cause_2"});
  d.numlag = lags;
  d.numcause = 2;
  return d;
}

// A window of 0 asks for the full sample alone. The last field records whether the case is meant
// to reach an aliased column, so a case that stops doing so fails.
struct Case {
  const char* what;
  int n, lags, step, window;
  double lead;
  bool aliased_somewhere;
};

// In the second case periods 1 to 49 hold zeros, so a window of 45 can lie wholly before the step;
// in the third, a window of 30 starting at period 20 or later sees only ones.
const Case kCases[] = {
    {"a full sample alone, a cause that leads", 80, 2, 30, 0, 0.6, false},
    {"windows, the dummy aliased in the first ones", 90, 1, 50, 45, 0.0, true},
    {"windows with no lag of y, a strong cause, aliased after the step", 70, 0, 20, 30, 1.5, true},
    {"the dummy a constant throughout: aliased everywhere", 60, 3, 1, 36, 0.2, true},
};

TEST(UsualFScreen, GivesTheWholeTestsUsualFAndTheoryPValue) {
  // One screen serves every case, so anything left over from an earlier design would show up as a
  // difference. The largest design has 90 rows, within the 120 allowed.
  UsualFScreen screen(120, 10);
  std::vector<UsualFResult> screened;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const TestDesign d = design(c.n, c.lags, c.step, c.lead);
    TestOptions options;
    // The screen is given neither the simulation count, mindf nor the seed, so the values compared
    // must not depend on them.
    options.numsim = 3;
    options.mindf = 2;
    options.iseed = 77;
    options.lengthwindow = c.window;
    const TestResults whole = run_test(d, options);
    screen.run(d, c.window, screened);
    // The screen's results are expected in this order, full sample first and then the windows. The
    // pointers refer into whole, which outlives them.
    std::vector<const SampleResult*> samples = {&whole.full_sample};
    for (const SampleResult& w : whole.windows) samples.push_back(&w);
    // Stops the test here on a mismatch, since the loop indexes both vectors by the same i.
    ASSERT_EQ(screened.size(), samples.size());
    bool some_aliased = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const SampleResult& s = *samples[i];
      const UsualFResult& u = screened[i];
      SCOPED_TRACE("window " + std::to_string(s.window));
      EXPECT_EQ(u.window, s.window);
      EXPECT_EQ(u.first, s.first);
      EXPECT_EQ(u.last, s.last);
      EXPECT_EQ(bits(u.usual_f), bits(s.test.usualF));
      EXPECT_EQ(bits(u.p_theory), bits(s.test.pval[engine::kUsualFTheoryEntry]));
      EXPECT_EQ(u.aliased_columns, s.test.findings.aliased_columns);
      EXPECT_EQ(u.no_causing_column, s.test.findings.no_causing_column);
      some_aliased = some_aliased || u.aliased_columns != 0;
    }
    EXPECT_EQ(some_aliased, c.aliased_somewhere) << "the case's own point";
  }
}

// Each screen is too small in one respect only: the first has 50 rows for a design of 60, the
// second has rows enough but a limit of 4 against five regressors.
TEST(UsualFScreen, RefusesADesignBeyondItsWorkspaces) {
  UsualFScreen screen(50, 10);
  std::vector<UsualFResult> screened;
  EXPECT_THROW(screen.run(design(60, 1, 1, 0.5), 0, screened), TestError);
  UsualFScreen narrow(100, 4);
  EXPECT_THROW(narrow.run(design(60, 1, 1, 0.5), 0, screened), TestError);
}

}  // namespace
}  // namespace api
