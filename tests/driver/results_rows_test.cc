// The notes of the results table: why a value is missing, or formed from less than the design.
#include "driver/results_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace driver {
namespace {

// Builds the result rows for hand-made findings, splits them back into fields and checks the note
// that ends each row. rows_of collects the notes by statistic and keeps the value of the
// splits_formed row, if there is one; the test compares chosen notes, the number of rows and the
// number of rows with a note. Bit i of aliased_columns names entry i + 1 here, as the dependent
// variable comes first, and the padding of the names must not reach the notes.
const std::vector<std::string> kNames = {"y       ", "y_1     ", "const   ", "law     ", "x_1     "};

// statistic -> note, and the value of a splits_formed row (-1: none).
struct Rows {
  std::map<std::string, std::string> notes;
  float splits_formed = -1.0f;
  bool splits_formed_p_missing = false;
};

Rows rows_of(const engine::OwnFitFindings& findings) {
  engine::SplitTestResult result;
  result.findings = findings;
  std::string text;
  // The 5 and 8 bound the split points, so the rows F_tau_5 to F_tau_8 are written, four in all.
  append_result_rows(text, 3, 3, 42, result, 5, 8, kNames);
  Rows rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    // getline gives no last field when a line ends in a comma, which is how a row with an empty
    // note ends. Without this, such a row would have 7 fields and fields[7] would be out of range.
    if (line.back() == ',') fields.emplace_back();
    EXPECT_EQ(fields.size(), 8u) << line;
    rows.notes[fields[3]] = fields[7];
    if (fields[3] == "splits_formed") {
      rows.splits_formed = std::stof(fields[4]);
      rows.splits_formed_p_missing = fields[5] == "NaN";
    }
  }
  return rows;
}

TEST(ResultRowNotes, SayWhyAValueIsMissingOrPartial) {
  engine::OwnFitFindings none;
  engine::OwnFitFindings aliased;
  aliased.aliased_columns = 0b100;
  engine::OwnFitFindings some;
  some.unformed_taus = {5, 7};
  engine::OwnFitFindings all;
  all.unformed_taus = {5, 6, 7, 8};
  engine::OwnFitFindings horizon;
  horizon.unformed_horizons = 1u << 0;  // kHorizonLength[0], 10 periods
  engine::OwnFitFindings no_cause;
  no_cause.aliased_columns = 0b1000;
  no_cause.no_causing_column = true;
  struct Case {
    const char* name;
    engine::OwnFitFindings findings;
    std::map<std::string, std::string> notes;  // some of the rows' notes
    int noted;                                 // how many rows have one
    float splits_formed;
  };
  // The counts of noted rows also catch a note on a row the case does not list. With taus 5 and 7
  // unformed, 2 F_tau rows and the 22 rows that summarise over the split points, such as
  // F_tau_mean and F_tau_q50, have one. With no split point formed it is 4 + 22, while with no
  // causing column left all 32 rows name the aliased one.
  const Case cases[] = {
      {"nothing to say", none, {{"usual_F", ""}, {"F_tau_5", ""}}, 0, -1.0f},
      {"a column aliased", aliased, {{"usual_F", "aliased: law"}, {"F_tau_mean", ""}}, 1, -1.0f},
      {"some split points not formed", some,
       {{"F_tau_5", "rank-deficient part"}, {"F_tau_6", ""}, {"F_tau_7", "rank-deficient part"},
        {"F_tau_mean", "formed at 2 of 4 split points"}, {"F_tau_q50", "formed at 2 of 4 split points"},
        {"usual_F", ""}, {"splits_formed", ""}},
       2 + 22, 2.0f},
      {"no split point formed", all,
       {{"F_tau_6", "rank-deficient part"}, {"F_tau_max", "no split point formed"},
        {"F_tau_mean", "no split point formed"}, {"MSE_F_5", ""}},
       4 + 22, 0.0f},
      {"a horizon not formed", horizon,
       {{"MSE_F_10", "rank-deficient forecast fit"}, {"MSE_F_5", ""}}, 1, -1.0f},
      {"no causing column left", no_cause,
       {{"usual_F", "aliased: x_1"}, {"F_tau_5", "aliased: x_1"}, {"MSE_F_40", "aliased: x_1"}},
       32, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rows rows = rows_of(c.findings);
    // A splits_formed row joins the 32 others only when some split point was not formed. Its value
    // may be 0, so -1 stands for no row and the test is for 0 or more.
    EXPECT_EQ(rows.notes.size(), 32u + (c.splits_formed >= 0 ? 1u : 0u));
    // at() throws for a statistic without a row, so a missing row fails the test and is not taken
    // for an empty note.
    for (const auto& [statistic, note] : c.notes) EXPECT_EQ(rows.notes.at(statistic), note) << statistic;
    int noted = 0;
    for (const auto& row : rows.notes) noted += row.second.empty() ? 0 : 1;
    EXPECT_EQ(noted, c.noted);
    EXPECT_EQ(rows.splits_formed, c.splits_formed);
    if (c.splits_formed >= 0) EXPECT_TRUE(rows.splits_formed_p_missing);
  }
}

}  // namespace
}  // namespace driver
