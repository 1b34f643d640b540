// Names in the data file: cut to 8 characters, lags marked "_j", and kept
// apart when two would read alike.
#include "prepare/design.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "files/input_file.h"
#include "prepare/column_index.h"
#include "prepare/prepare_error.h"

namespace prepare {
namespace {

TEST(DataFileName, KeepsEightCharactersWithTheLagSuffix) {
  struct Case {
    const char* series;
    int lag;
    const char* name;
  };
  // The suffix is paid for out of the eight: "_1" leaves six for the series and "_10" leaves five,
  // hence lnchic_1 but lnchi_10. The limit counts bytes: "a" and four two-byte letters make 9, and
  // as half a letter can't be kept, the name stops at 7. With "_1" after "a" and three such
  // letters there is room for six bytes, of which five are used.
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
    // In the design's order: the dependent, its lags, the constant, the other regressors, then the
    // lags of the cause.
    std::vector<std::string> names;
  };
  // Cut plainly, lag 1 of dlrealgdp and of dlrealcons would both be dlreal_1. Without the vowels
  // after the first letter they become dlrlgd_1 and dlrlcn_1, while the dependent itself, which
  // nothing else reads like, stays dlrealgd. When that is not enough, a digit takes room before
  // the suffix: abcdefghj at lag 1 becomes abcdf1_1, as abcdfg_1 is taken. A regressor called y_1
  // has no vowel to lose, so both it and lag 1 of y get a digit.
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
    // The constant is not set here, yet each case expects "const": it is part of a design by
    // default.
    options.lags = c.lags;
    std::vector<std::string> names;
    for (const DesignColumn& column : build_design(table, options).columns) {
      names.push_back(column.name);
    }
    EXPECT_EQ(names, c.names) << c.dependent << " on " << c.cause;
  }
}

// What each column is, for the messages and listings, and which lags
// --augment adds.
TEST(DesignColumns, TellTheirSeriesLagAndRole) {
  // The header has blanks around gdp but the option has none: names are matched trimmed, and
  // origin and series give the trimmed name too.
  files::SeriesTable table;
  table.names = {"t", " gdp ", "m1", "rate"};
  PrepareOptions options;
  options.dependent = "gdp";
  options.causes = {"m1"};
  options.exog = {"rate"};
  options.lags = 1;
  // The causes have more lags than the dependent, so the extra lag of each differs: lag 2 for gdp,
  // lag 11 for m1. Lag 11 comes before lags 1 to 10 because it is kept and they are tested.
  options.cause_lags = 10;
  options.augment = 1;
  using Column = std::tuple<std::string, std::string, int, int, std::string, bool>;
  // Name, origin, index of the source column in the table, lag, series, and whether it is an
  // augmentation lag. The constant comes from no column, so its source is -1 and its series is
  // empty.
  const std::vector<Column> expected = {
      {"gdp", "column 'gdp'", 1, 0, "gdp", false},
      {"gdp_1", "lag 1 of 'gdp'", 1, 1, "gdp", false},
      {"gdp_2", "lag 2 of 'gdp'", 1, 2, "gdp", true},
      {"const", "the constant", -1, 0, "", false},
      {"rate", "column 'rate'", 3, 0, "rate", false},
      {"m1_11", "lag 11 of 'm1'", 2, 11, "m1", true},
      {"m1_1", "lag 1 of 'm1'", 2, 1, "m1", false},
      {"m1_2", "lag 2 of 'm1'", 2, 2, "m1", false},
      {"m1_3", "lag 3 of 'm1'", 2, 3, "m1", false},
      {"m1_4", "lag 4 of 'm1'", 2, 4, "m1", false},
      {"m1_5", "lag 5 of 'm1'", 2, 5, "m1", false},
      {"m1_6", "lag 6 of 'm1'", 2, 6, "m1", false},
      {"m1_7", "lag 7 of 'm1'", 2, 7, "m1", false},
      {"m1_8", "lag 8 of 'm1'", 2, 8, "m1", false},
      {"m1_9", "lag 9 of 'm1'", 2, 9, "m1", false},
      {"m1_10", "lag 10 of 'm1'", 2, 10, "m1", false},
  };
  const Design design = build_design(table, options);
  std::vector<Column> columns;
  for (const DesignColumn& c : design.columns) {
    // The order of the fields must match that of the expected tuples; source and lag are both int,
    // so swapping them would still compile.
    columns.emplace_back(c.name, c.origin, c.source, c.lag, c.series, c.augmentation);
  }
  EXPECT_EQ(columns, expected);
  EXPECT_EQ(design.numlag, 2);
  EXPECT_EQ(design.numcause, 10);
  // Of the 16 columns, the dependent and its 2 lags are not counted: 16 - 1 - 2 = 13, the
  // constant, rate, and eleven lags of m1.
  EXPECT_EQ(design.numvarreadin, 13);
}

// The design, or the refusal's text.
std::string described(const std::function<Design()>& build) {
  try {
    // Everything a design tells is flattened into one string, so two designs, two refusals, or one
    // of each compare with a single EXPECT_EQ.
    const Design design = build();
    std::string text = std::to_string(design.numlag) + " " + std::to_string(design.numvarreadin) +
                       " " + std::to_string(design.numcause);
    for (const DesignColumn& c : design.columns) {
      text += "\n" + c.name + "|" + c.origin + "|" + std::to_string(c.source) + "|" +
              std::to_string(c.lag) + "|" + c.series + "|" + (c.augmentation ? "a" : "-");
    }
    return text;
  } catch (const PrepareError& error) {
    return error.what();
  } catch (const files::InputError& error) {
    // Both kinds of refusal come back as plain text. An exception of another type is not caught
    // here and fails the test.
    return error.what();
  }
}

// The index a panel keeps changes nothing: not a name, not a refusal, nor
// which refusal comes first.
TEST(DesignColumns, AreTheSameFoundThroughAnIndex) {
  struct Case {
    std::vector<std::string> dependent_and_causes;
    std::vector<std::string> exog;
    int lags;
    int augment;
    bool constant;
    const char* refusal;  // the start of the refusal, or "" for a design
  };
  // Where a case has two faults, the start of the refusal fixes which one is told: with causes
  // nope and twice it is the missing nope, given first, and not the doubled twice.
  const Case cases[] = {
      {{"dlrealgdp", "dlrealcons"}, {}, 2, 0, true, ""},
      {{"dlrealgdp", "dlrealcons", "dlrealinv"}, {"const"}, 3, 2, true, ""},
      {{"abcdefghi", "abcdefghj", "abcdefghk"}, {}, 1, 1, false, ""},
      {{"y", "x"}, {"y_1"}, 1, 0, true, ""},
      {{"y", "y"}, {}, 1, 0, true, "column 'y' is given to both --dependent and --cause"},
      {{"y", "x"}, {"x"}, 1, 0, true, "column 'x' is given to both --exog and --cause"},
      {{"y", "nope", "twice"}, {}, 1, 0, true, "--cause: no column 'nope'"},
      {{"twice", "x"}, {}, 1, 0, true, "--dependent: columns 10 and 11 of panel.csv"},
      {{"y", "x"}, {"new\nline"}, 1, 0, true, "panel.csv: line 1: field 12: the column name"},
  };
  files::SeriesTable table;
  table.file = "panel.csv";
  // The doubled name and the name with a line break stand in the header for every case, but only
  // the cases that ask for them are refused. Refusals count columns from 1, so the two called
  // twice are 10 and 11.
  table.names = {"t",         "dlrealgdp", "dlrealcons", "dlrealinv", "abcdefghi", "abcdefghj",
                 "abcdefghk", " y",        "x",          "twice",     "twice",     "new\nline",
                 "const",     "y_1"};
  // One index serves all the cases, so a refusal in one must leave it fit for the next.
  const ColumnIndex index(table);
  for (const Case& c : cases) {
    PrepareOptions options;
    options.dependent = c.dependent_and_causes.front();
    options.causes.assign(c.dependent_and_causes.begin() + 1, c.dependent_and_causes.end());
    options.exog = c.exog;
    options.lags = c.lags;
    options.augment = c.augment;
    options.constant = c.constant;
    // The design found through the table is the yardstick; the one found through the index has to
    // equal it in full, refusals included.
    const std::string by_table = described([&] { return build_design(table, options); });
    EXPECT_EQ(described([&] { return build_design(index, options); }), by_table)
        << options.dependent;
    const std::string refusal = c.refusal;
    EXPECT_EQ(by_table.substr(0, refusal.size()), refusal) << options.dependent;
    // An empty refusal matches the start of any text, so the line above proves nothing for these
    // cases. The bar that described() puts between a column's fields shows that a design was
    // built.
    if (refusal.empty()) EXPECT_NE(by_table.find('|'), std::string::npos) << by_table;
  }
}

}  // namespace
}  // namespace prepare
