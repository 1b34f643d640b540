// The labels and long names a run shows, checked against the data file's shape.
#include "driver/run_names.h"

#include <gtest/gtest.h>

#include "files/input_file.h"
#include "files/results_table.h"

namespace {

// Wraps the braced list as the ColumnNames a names file would give. Going by the expected long
// names, a column's number is added to its long name as a suffix unless it is 0: "egg,x" with 1
// becomes "egg,x_1", "chicken" with 0 stays "chicken".
files::ColumnNames columns(std::vector<files::NamedColumn> named) { return {std::move(named)}; }

// Comma, quote, line feed and carriage return each become one space, so the length stays the same;
// an underscore passes unchanged.
TEST(RunNames, NoteNameLeavesNoFieldEnd) {
  EXPECT_EQ(driver::note_name("a,b\"c\nd\re"), "a b c d e");
  EXPECT_EQ(driver::note_name("egg_1"), "egg_1");
}

TEST(RunNames, LabelsAndLongNamesOfThePreparedFiles) {
  // The 3 has to equal the number of labels. The 1 stands for a data file of two columns, so two
  // names fit.
  const driver::RunNames names = driver::run_names(
      std::vector<std::string>{"1930", "1931", "1932"},
      columns({{"chicken", "chicken", 0}, {"egg_1", "egg,x", 1}}), 3, 1);
  EXPECT_EQ(names.labels, (std::vector<std::string>{"1930", "1931", "1932"}));
  EXPECT_EQ(names.long_names, (std::vector<std::string>{"chicken", "egg,x_1"}));
  EXPECT_EQ(names.note_names, (std::vector<std::string>{"chicken", "egg x_1"}));
  EXPECT_STREQ(names.results_header(), files::kLabelledResultsHeader);
  // shown() replaces the data file's names by position with the note names, not the long names, so
  // the comma in "egg,x_1" does not come through.
  const std::vector<std::string> data = {"chicken", "egg_1"};
  EXPECT_EQ(names.shown(data)[1], "egg x_1");
}

TEST(RunNames, WithoutTheFilesTheDataFilesNames) {
  const driver::RunNames names = driver::run_names(std::nullopt, std::nullopt, 3, 1);
  EXPECT_TRUE(names.labels.empty());
  EXPECT_TRUE(names.long_names.empty());
  EXPECT_STREQ(names.results_header(), files::kResultsHeader);
  const std::vector<std::string> data = {"chicken", "egg_1"};
  EXPECT_EQ(names.shown(data)[1], "egg_1");
}

TEST(RunNames, RefusesFilesOfAnotherShape) {
  // Each case gives one file and leaves the other out, so the message can only come from the file
  // under test.
  const struct {
    const char* name;
    std::optional<std::vector<std::string>> labels;
    std::optional<files::ColumnNames> names;
    const char* message;
  } cases[] = {
      {"labels short", std::vector<std::string>{"1930", "1931"}, std::nullopt,
       "quorvantelis_periods.csv: has labels for 2 periods, but the data file has 3"},
      {"a column too many", std::nullopt,
       columns({{"y", "y", 0}, {"x_1", "x", 1}, {"x_2", "x", 2}}),
       "quorvantelis_names.csv: names 3 columns, but the data file has 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      driver::run_names(c.labels, c.names, 3, 1);
      ADD_FAILURE() << "not refused";
    } catch (const files::InputError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
