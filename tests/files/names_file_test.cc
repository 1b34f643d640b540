// The names file read back: each column's long name, the causing series, and files it refuses.
#include "files/names_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace files {
namespace {

// The text is taken by value because fmemopen wants memory it may write to, and that memory must
// last until the stream is closed. The names are returned after the close, so they must not depend
// on the stream.
ColumnNames names_of(std::string text) {
  std::FILE* memory = fmemopen(text.data(), text.size(), "rb");
  InputFile file("quorvantelis_names.csv", memory);
  ColumnNames names = read_names(file);
  std::fclose(memory);
  return names;
}

TEST(NamesFile, LongNamesAreTheSeriesAndLag) {
  const ColumnNames names = names_of(
      "name,column,lag\nln_chick,ln chicken,0\nln_chi_1,ln chicken,1\nconst,,\n"
      "\"e,1\",\"egg, laid\",1\ne_12,\"egg, laid\",12\nrain_1,rain,1\n");
  // Lag 0 gives the series name alone, and a higher lag adds "_" and its number. The constant has
  // no series and keeps its column name. A comma inside quotes belongs to the name, as in "egg,
  // laid".
  const std::string expected[] = {"ln chicken", "ln chicken_1", "const",
                                  "egg, laid_1", "egg, laid_12", "rain_1"};
  ASSERT_EQ(names.columns.size(), std::size(expected));
  for (std::size_t j = 0; j < std::size(expected); ++j) EXPECT_EQ(names.long_name(j), expected[j]);
  // The argument is the number of tested columns, counted from the end. The last three are two
  // lags of "egg, laid" and one of rain, and each series is listed once, in column order.
  EXPECT_EQ(names.cause_series(3), (std::vector<std::string>{"egg, laid", "rain"}));
  EXPECT_EQ(names.cause_series(1), (std::vector<std::string>{"rain"}));
}

// Without a series the column's own name is used and the lag is ignored, so x with lag 3 stays
// "x".
TEST(NamesFile, LongColumnNameIsTheSeriesAndItsLag) {
  struct Case {
    const char* name;
    const char* series;
    int lag;
    const char* expected;
  };
  const Case cases[] = {{"const", "", 0, "const"},
                        {"ln_chick", "ln chicken", 0, "ln chicken"},
                        {"e_1", "egg, laid", 1, "egg, laid_1"},
                        {"r_12", "rain", 12, "rain_12"},
                        {"x", "", 3, "x"}};
  for (const Case& c : cases) {
    EXPECT_EQ(long_column_name(c.name, c.series, c.lag), c.expected) << c.name;
  }
}

TEST(NamesFile, AugmentationLagsAreTheCausesColumnsBeforeTheTestedOnes) {
  const std::string plain = "name,column,lag\ny,y,0\ny_1,y,1\nconst,,\nx_1,x,1\n";
  // With one tested column, x_1, no other column of x stands before it, so there are no
  // augmentation lags.
  EXPECT_EQ(names_of(plain).augmentation_lags(1), 0);
  // --lags 1 --augment 2 with two causes: y_2, y_3, then x_2, x_3, w_2, w_3
  // among the other regressors, and x_1, w_1 tested.
  const std::string augmented =
      "name,column,lag\ny,y,0\ny_1,y,1\ny_2,y,2\ny_3,y,3\nconst,,\nz,z,0\n"
      "x_2,x,2\nx_3,x,3\nw_2,w,2\nw_3,w,3\nx_1,x,1\nw_1,w,1\n";
  // The tested columns are x_1 and w_1. Each cause has two earlier columns, and the result is
  // counted per cause: 2, not 4. The lags y_2 and y_3 belong to no cause and do not count.
  EXPECT_EQ(names_of(augmented).augmentation_lags(2), 2);
}

// An empty series in the first column falls back to that column's name.
TEST(NamesFile, DependentIsTheFirstColumnsSeriesOrItsName) {
  EXPECT_EQ(names_of("name,column,lag\nln_chick,ln chicken,0\nconst,,\n").dependent_series(), "ln chicken");
  EXPECT_EQ(names_of("name,column,lag\ny,,0\nconst,,\n").dependent_series(), "y");
}

TEST(NamesFile, RefusesWhatQuorvantelisPrepareDoesNotWrite) {
  // The header must match in its words, and a lag must be a whole number of at least 0. Only the
  // start of each message is compared.
  const std::pair<const char*, const char*> cases[] = {
      {"name,series,lag\ny,y,0\n", "quorvantelis_names.csv: line 1: not a names file's header"},
      {"name,column,lag\ny,y,one\n", "quorvantelis_names.csv: line 2: column 3 (lag)"},
      {"name,column,lag\ny,y,-1\n", "quorvantelis_names.csv: line 2: column 3 (lag)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      names_of(text);
      ADD_FAILURE() << "no error";
    } catch (const InputError& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(message)) << error.what();
    }
  }
}

// A missing file gives an empty optional and not an InputError, so callers can go on without long
// names.
TEST(NamesFile, AbsentFileIsNone) {
  EXPECT_FALSE(read_names_if_present(testing::TempDir() + "/no_such_names.csv").has_value());
}

}  // namespace
}  // namespace files
