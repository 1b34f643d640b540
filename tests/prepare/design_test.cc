// Names in the data file: cut to 8 characters, lags marked "_j".
#include "prepare/design.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace prepare
