// Names in the data file: cut to 8 characters, lags marked "_j", and kept
// apart when two would read alike.
#include "prepare/design.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prepare {
namespace {

TEST(DataFileName, KeepsEightCharactersWithTheLagSuffix) {
  struct Case {
    const char* series;
    int lag;
    const char* name;
  };
  const Case cases[] = {
      {"egg", 0, "egg"},
      {"egg", 2, "egg_2"},
      {"lnchick", 0, "lnchick"},
      {"lnchick", 1, "lnchic_1"},
      {"lnchicken", 0, "lnchicke"},
      {"lnchicken", 10, "lnchi_10"},
      {"abcdefgh", 0, "abcdefgh"},
      // Two-byte characters are cut whole, so a name may keep fewer bytes.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x", 0, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0, "a\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 1, "\xC3\xA9\xC3\xA9\xC3\xA9_1"},
      {"a\xC3\xA9\xC3\xA9\xC3\xA9", 1, "a\xC3\xA9\xC3\xA9_1"},
  };
  for (const Case& c : cases) EXPECT_EQ(data_file_name(c.series, c.lag), c.name) << c.series;
}

// Only the names that another column's plain name reads like change; the
// constant never does. The program pads names with blanks, so a name cut
// before a blank reads like the same name without it.
TEST(DesignNames, KeepsApartTheNamesThatWouldReadAlike) {
  struct Case {
    std::vector<std::string> header;
    std::string dependent;
    std::vector<std::string> exog;
    std::string cause;
    int lags;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{"dlrealgdp", "dlrealcons"}, "dlrealgdp", {}, "dlrealcons", 2,
       {"dlrealgd", "dlrlgd_1", "dlrlgd_2", "const", "dlrlcn_1", "dlrlcn_2"}},
      {{"dlrealgdp", "dlrealcons"}, "dlrealcons", {}, "dlrealgdp", 10,
       {"dlrealco", "dlrlcn_1", "dlrlcn_2", "dlrlcn_3", "dlrlcn_4", "dlrlcn_5", "dlrlcn_6",
        "dlrlcn_7", "dlrlcn_8", "dlrlcn_9", "dlrlc_10", "const", "dlrlgd_1", "dlrlgd_2", "dlrlgd_3",
        "dlrlgd_4", "dlrlgd_5", "dlrlgd_6", "dlrlgd_7", "dlrlgd_8", "dlrlgd_9", "dlrlg_10"}},
      // Alike without their vowels too: the second is numbered.
      {{"abcdefghi", "abcdefghj"}, "abcdefghi", {}, "abcdefghj", 1,
       {"abcdefgh", "abcdfg_1", "const", "abcdf1_1"}},
      {{"y", "const", "x"}, "y", {"const"}, "x", 1, {"y", "y_1", "const", "cnst", "x_1"}},
      {{"y", "y_1", "x"}, "y", {"y_1"}, "x", 1, {"y", "y1_1", "const", "y_11", "x_1"}},
      {{"abcdefg h", "abcdefg", "x"}, "abcdefg h", {"abcdefg"}, "x", 1,
       {"abcdfg h", "abcdef_1", "const", "abcdfg", "x_1"}},
  };
  for (const Case& c : cases) {
    files::SeriesTable table;
    table.names = c.header;
    PrepareOptions options;
    options.dependent = c.dependent;
    options.exog = c.exog;
    options.causes = {c.cause};
    options.lags = c.lags;
    std::vector<std::string> names;
    for (const DesignColumn& column : build_design(table, options).columns) {
      names.push_back(column.name);
    }
    EXPECT_EQ(names, c.names) << c.dependent << " on " << c.cause;
  }
}

}  // namespace
}  // namespace prepare
