// The results table: shortest decimals that read back bit for bit, rows with their notes, tables of
// earlier versions, and the errors of a bad file.
#include "files/results_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace files {
namespace {

std::vector<ResultRow> read_back(const std::string& text) {
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  InputFile file("r.csv", stream);
  std::vector<ResultRow> rows = read_results(file);
  std::fclose(stream);
  return rows;
}

std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

// The significant digits of a decimal such as "-1.25e-07" or "0.000512".
int significant_digits(const std::string& text) {
  std::string digits;
  for (char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

float read_by_strtof(const std::string& text) {
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  EXPECT_EQ(*end, '\0') << text;
  return value;
}

TEST(ResultsTable, ShortestTextReadsBackAsTheSameFloat) {
  std::vector<float> values = {0.0f, -0.0f, 1e-45f, -1e-45f, 1.17549435e-38f, 1.1754942e-38f,
                               std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                               0.1f, 0.574f, 1.0f, 9.08475971f, 16777217.0f, 3.4e-39f};
  std::mt19937 bits(20240611);
  while (values.size() < 200000) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
    if (std::isfinite(value)) values.push_back(value);
  }
  for (float value : values) {
    const std::string text = shortest_text(value);
    ASSERT_EQ(bits_of(read_by_strtof(text)), bits_of(value)) << text;
    // Shortest: the nearest decimal with one digit fewer reads as another
    // float. (A large whole number is written in full when that is no longer
    // than its exponent form, so only fractions and exponent forms are checked.)
    const int digits = significant_digits(text);
    if (digits > 1 && text.find_first_of(".e") != std::string::npos) {
      char fewer[48];
      std::snprintf(fewer, sizeof fewer, "%.*e", digits - 2, static_cast<double>(value));
      ASSERT_NE(bits_of(read_by_strtof(fewer)), bits_of(value)) << text << " " << fewer;
    }
  }
}

TEST(ResultsTable, NumbersThatAreNotFiniteHaveTheWordsPandasAndRRead) {
  EXPECT_EQ(shortest_text(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(shortest_text(-std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(shortest_text(std::numeric_limits<float>::infinity()), "Inf");
  EXPECT_EQ(shortest_text(-std::numeric_limits<float>::infinity()), "-Inf");
  EXPECT_TRUE(std::isnan(read_by_strtof("NaN")));
  EXPECT_EQ(read_by_strtof("-Inf"), -std::numeric_limits<float>::infinity());
}

TEST(ResultsTable, RowsReadBackAsWritten) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<ResultRow> rows = {
      {0, 1, 52, "usual_F", 9.08475971f, 0.0f, 0.000512f, ""},
      {0, 1, 52, "MSE_F_100", nan, nan, std::nullopt, ""},
      {13, 13, 52, "F_tau_17", -2.5e-7f, 1.0f, std::nullopt, ""},
      {2, 2, 41, "F_tau_q05", std::numeric_limits<float>::infinity(), 0.974f, std::nullopt, ""},
      {3, 3, 42, "usual_F", nan, nan, nan, "aliased: law Petrol_1"},
      {3, 3, 42, "splits_formed", 12.0f, nan, std::nullopt, "formed at 12 of 159 split points"}};
  std::string text = kResultsHeader;
  for (const ResultRow& row : rows) text += result_row_text(row);
  EXPECT_EQ(result_row_text(rows[0]), "0,1,52,usual_F,9.08476,0,0.000512,\n");
  EXPECT_EQ(result_row_text(rows[1]), "0,1,52,MSE_F_100,NaN,NaN,,\n");
  EXPECT_EQ(result_row_text(rows[4]), "3,3,42,usual_F,NaN,NaN,NaN,aliased: law Petrol_1\n");
  const std::vector<ResultRow> back = read_back(text);
  ASSERT_EQ(back.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(result_row_text(back[r]), result_row_text(rows[r]));
    EXPECT_EQ(back[r].p_theory.has_value(), rows[r].p_theory.has_value());
    EXPECT_EQ(back[r].note, rows[r].note);
  }
  EXPECT_TRUE(read_back(kResultsHeader).empty());
}

TEST(ResultsTable, TablesOfEarlierVersionsReadWithEmptyNotes) {
  const std::vector<ResultRow> back = read_back(
      "window,first,last,statistic,value,p_bootstrap,p_theory\n"
      "0,1,52,usual_F,9.08476,0,0.000512\n"
      "1,1,40,MSE_F_40,NaN,NaN,\n");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(result_row_text(back[0]), "0,1,52,usual_F,9.08476,0,0.000512,\n");
  EXPECT_EQ(result_row_text(back[1]), "1,1,40,MSE_F_40,NaN,NaN,,\n");
  EXPECT_EQ(back[0].note, "");
  EXPECT_EQ(back[1].note, "");
}

TEST(ResultsTable, MalformedFileNamesTheLineAndColumn) {
  const std::string header = kResultsHeader;
  const std::string old_header = "window,first,last,statistic,value,p_bootstrap,p_theory\n";
  const std::string cases[][2] = {
      {"", "r.csv: line 1: end of file before the header"},
      {"window,first,last\n",
       "r.csv: line 1: not a results table's header "
       "'window,first,last,statistic,value,p_bootstrap,p_theory,note': 'window,first,last'"},
      {"window,first,last,statistic,value,p_bootstrap,p_theory,note,more\n",
       "r.csv: line 1: not a results table's header "
       "'window,first,last,statistic,value,p_bootstrap,p_theory,note': "
       "'window,first,last,statistic,value,p_boot...'"},
      {header + "0,1,52,usual_F,1,0.5,\n", "r.csv: line 2: 7 fields, not 8"},
      {header + "0,1,52,usual_F,1,0.5,,,\n", "r.csv: line 2: 9 fields, not 8"},
      {old_header + "0,1,52,usual_F,1,0.5\n", "r.csv: line 2: 6 fields, not 7"},
      {old_header + "0,1,52,usual_F,1,0.5,,\n", "r.csv: line 2: 8 fields, not 7"},
      {header + "0,1,52,usual_F,1,0.5,,\n1,x,40,usual_F,1,0.5,,\n",
       "r.csv: line 3: column 2 (first): not a whole number: 'x'"},
      {header + "-1,1,52,usual_F,1,0.5,,\n", "r.csv: line 2: column 1 (window): less than 0: '-1'"},
      {header + "1,9,8,usual_F,1,0.5,,\n", "r.csv: line 2: column 3 (last): less than 9: '8'"},
      {header + "1,1,8,,1,0.5,,\n", "r.csv: line 2: column 4 (statistic): an empty statistic's name: ''"},
      {header + "1,1,8,usual_F, 1,0.5,,\n", "r.csv: line 2: column 5 (value): not a number: ' 1'"},
      {header + "1,1,8,usual_F,1,1e99,,\n",
       "r.csv: line 2: column 6 (p_bootstrap): out of the single-precision range: '1e99'"},
      {header + "1,1,8,usual_F,1,0.5,0.5x,\n", "r.csv: line 2: column 7 (p_theory): not a number: '0.5x'"},
      {header + "1,1,8,usual_F,NaN,NaN,,aliased: \"law\"\n",
       "r.csv: line 2: column 8 (note): a quote in a note: 'aliased: \"law\"'"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      read_back(text);
      ADD_FAILURE() << "no error";
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

}  // namespace
}  // namespace files
