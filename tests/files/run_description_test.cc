// The hypothesis and design in words: the list of causes, the verb's number, the bootstrap and the windows.
#include "files/run_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace files {
namespace {

// Compares whole phrases, so a change in a comma, a blank or the verb fails the test. The causes
// are tried through listed alone and then inside null_hypothesis: one cause takes does, more take
// do. A name with a comma of its own, such as milk, raw, still counts as one cause and is not
// quoted.
TEST(RunDescription, NullHypothesisListsTheCausesWithTheVerbTheyTake) {
  const struct {
    std::vector<std::string> causes;
    const char* listed;
    const char* hypothesis;
  } cases[] = {
      {{"egg"}, "egg", "H0: egg does not Granger-cause chicken"},
      {{"egg", "milk, raw"}, "egg and milk, raw", "H0: egg and milk, raw do not Granger-cause chicken"},
      {{"a", "b", "c"}, "a, b and c", "H0: a, b and c do not Granger-cause chicken"},
      {{"a", "b", "c", "d"}, "a, b, c and d", "H0: a, b, c and d do not Granger-cause chicken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    EXPECT_EQ(listed(c.causes), c.listed);
    EXPECT_EQ(null_hypothesis("chicken", c.causes), c.hypothesis);
  }
  // No causes give an empty text and not an error.
  EXPECT_EQ(listed({}), "");
}

TEST(RunDescription, BootstrapAndWindowsInWords) {
  EXPECT_STREQ(bootstrap_kind(true), "wild");
  EXPECT_STREQ(bootstrap_kind(false), "ordinary");
  EXPECT_EQ(rolling_windows(20), "rolling windows of 20 periods");
  // A length of one takes the singular period, while windows stays plural.
  EXPECT_EQ(rolling_windows(1), "rolling windows of 1 period");
}

}  // namespace
}  // namespace files
