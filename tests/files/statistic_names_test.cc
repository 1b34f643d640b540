// A command line's list of statistics: the names split at commas, blanks dropped, empty names refused.
#include "files/statistic_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace files {
namespace {

TEST(StatisticNames, SplitsAtCommasAndDropsBlanksAround) {
  const struct {
    const char* list;
    std::vector<std::string> names;
  } cases[] = {
      {"usual_F", {"usual_F"}},
      {"usual_F,MSE_F_40", {"usual_F", "MSE_F_40"}},
      {"  usual_F , MSE_F_40  ", {"usual_F", "MSE_F_40"}},
      {"a b,c", {"a b", "c"}},  // a blank inside a name is kept
      {"x,x", {"x", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const auto names = statistic_names(c.list);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, c.names);
  }
}

TEST(StatisticNames, AnEmptyNameRefusesTheList) {
  for (const char* list : {"", " ", ",", "usual_F,", ",usual_F", "usual_F,,MSE_F_40", "a, ,b"}) {
    EXPECT_FALSE(statistic_names(list).has_value()) << "'" << list << "'";
  }
}

}  // namespace
}  // namespace files
