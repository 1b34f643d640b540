// The parameter records of a prepared run, the default mindf, and the runs
// the program would refuse, refused before any file is written.
#include "prepare/run_parameters.h"

#include <gtest/gtest.h>

#include <string>

#include "prepare/prepare_error.h"

namespace prepare {
namespace {

// A design of these counts: its columns play no part in the parameters.
Design design_of(int numlag, int numvarreadin, int numcause) {
  Design design;
  design.numlag = numlag;
  design.numvarreadin = numvarreadin;
  design.numcause = numcause;
  return design;
}

// Gives the message of the PrepareError, or "no error" when the parameters are accepted, a text no
// case expects. An exception of another type is not caught and fails the test.
std::string refusal(const Design& design, int n, const PrepareOptions& options) {
  try {
    run_parameters(design, n, options);
  } catch (const PrepareError& error) {
    return error.what();
  }
  return "no error";
}

TEST(RunParameters, RecordsFollowTheOptions) {
  PrepareOptions options;
  options.numsim = 77;
  options.seed = 4321;
  options.wild = true;
  options.lags_from_draws = true;
  options.mindf = 3;
  const files::RunParameters p = run_parameters(design_of(2, 5, 4), 60, options);
  const std::int32_t records[] = {p.n,     p.numvarreadin, p.numlag, p.numcause,
                                  p.numsim, p.numsimprint, p.numdataprint, p.iwild,
                                  p.mindf, p.iseed,        p.ilagdep, p.lengthwindow};
  // Without a window the length is n + 1 = 61, one more than the sample can hold. ilagdep is the
  // opposite of lags_from_draws, so it is 0 here and 1 further down. The 0 and 5 of the two print
  // records are set by no option of this test.
  const std::int32_t expected[] = {60, 5, 2, 4, 77, 0, 5, 1, 3, 4321, 0, 61};
  for (int r = 0; r < 12; ++r) EXPECT_EQ(records[r], expected[r]) << "record " << r + 1;
  // numreg is numlag + numvarreadin = 2 + 5. The bounds below agree with numreg + mindf = 7 + 3 =
  // 10 and n - 10 = 50.
  EXPECT_EQ(p.numreg, 7);
  EXPECT_EQ(p.taumin, 10);
  EXPECT_EQ(p.taumax, 50);

  options.window = 30;
  options.wild = false;
  options.lags_from_draws = false;
  const files::RunParameters windowed = run_parameters(design_of(2, 5, 4), 60, options);
  EXPECT_EQ(windowed.lengthwindow, 30);
  EXPECT_EQ(windowed.iwild, 0);
  EXPECT_EQ(windowed.ilagdep, 1);
}

// The default is 10, or less where the shorter of sample and window, halved, less numreg gives
// less. For a window of 24 and 9 regressors that is 24 / 2 - 9 = 3.
TEST(RunParameters, DefaultMindfShrinksToLeaveASplitPoint) {
  struct Case {
    int numreg;
    int n;
    int window;  // 0: none
    int mindf;
  };
  const Case cases[] = {
      {5, 52, 40, 10},  // the shipped example
      {5, 52, 0, 10},
      {9, 30, 0, 6},    // 30 / 2 - 9
      {9, 30, 24, 3},   // the window is shorter
      {9, 20, 0, 1},
  };
  for (const Case& c : cases) {
    PrepareOptions options;
    if (c.window > 0) options.window = c.window;
    // Three columns are read in besides the lags, so numreg - 3 lags give the numreg of the case.
    const files::RunParameters p = run_parameters(design_of(c.numreg - 3, 3, 2), c.n, options);
    EXPECT_EQ(p.mindf, c.mindf) << c.numreg << " " << c.n << " " << c.window;
    // The last case meets this bound exactly: 2 (9 + 1) = 20 periods.
    EXPECT_GE(p.n, 2 * (p.numreg + p.mindf));
  }
}

TEST(RunParameters, RefusesWhatTheProgramWouldStopOn) {
  struct Case {
    int numlag;
    int numvarreadin;
    int n;
    int window;  // 0: none
    int mindf;   // -1: the default
    const char* message;
  };
  // Several cases lie just past a limit: 4001 periods against 4000, 20 + 20 = 40 regressors
  // against 39, and a window of 53 in 52 periods. The third shows that the default mindf does not
  // fall below 1, although 19 / 2 - 10 is negative.
  const Case cases[] = {
      {2, 3, 4001, 0, -1,
       "the sample has 4001 periods, the program takes at most 4000: narrow it with --from and --to"},
      {20, 20, 200, 0, -1,
       "--lags 20 and --cause-lags 20 make 40 regressors, the program takes at most 39"},
      {9, 1, 19, 0, -1,
       "the sample's 19 periods leave no split point: n must be at least 2 (numreg + mindf) = 22 "
       "(numreg 10, mindf 1) (see --lags, --from and --to)"},
      {2, 3, 52, 0, 22,
       "--mindf 22 leaves no split point in the 52 periods of the sample: n must be at least 2 "
       "(numreg + mindf) = 54 (numreg 5, mindf 22)"},
      {2, 3, 52, 20, 10,
       "--window 20 leaves no split point in a window: it must be at least 2 (numreg + mindf) = 30 "
       "(numreg 5, mindf 10)"},
      {2, 3, 52, 53, -1, "--window 53 is longer than the 52 periods of the sample"},
  };
  for (const Case& c : cases) {
    PrepareOptions options;
    // The counts come from the design, but the message on regressors quotes the options, so both
    // must hold the same lags.
    options.lags = c.numlag;
    options.cause_lags = c.numlag;
    if (c.window > 0) options.window = c.window;
    // 0 is a mindf a user may give, which is why -1 marks the default.
    if (c.mindf >= 0) options.mindf = c.mindf;
    EXPECT_EQ(refusal(design_of(c.numlag, c.numvarreadin, c.numvarreadin - 1), c.n, options),
              c.message);
  }
}

}  // namespace
}  // namespace prepare
