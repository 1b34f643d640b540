// The results table: shortest decimals of either precision that read back bit for bit, rows with
// their notes, tables of earlier versions, and the errors of a bad file.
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

// Turns numbers and rows into text with shortest_text and result_row_text, then reads the text
// back, through the C library for single numbers and through read_results for tables. A table here
// is a header constant, which brings its own line end, followed by row texts. This helper serves
// the table from memory, and the name it gives the InputFile begins the expected error messages.
// The precision passed in decides both the rounding of the numbers read and the range they must
// fit.
std::vector<ResultRow> read_back(const std::string& text,
                                 numeric::Precision precision = numeric::Precision::kSingle) {
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  InputFile file("r.csv", stream);
  std::vector<ResultRow> rows = read_results(file, precision);
  std::fclose(stream);
  return rows;
}

// Bits are compared because == takes -0 for 0 and never finds a NaN equal to itself.
std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }
std::uint64_t bits_of(double value) { return std::bit_cast<std::uint64_t>(value); }

// The significant digits of a decimal such as "-1.25e-07" or "0.000512".
int significant_digits(const std::string& text) {
  std::string digits;
  // The text is cut at the exponent first, or the digits of e-07 would count as well.
  for (char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  // Zeros at either end only place the decimal point. For 0.000512 the digits are 0000512, the
  // first that counts is at 4 and the last at 6, which gives 3.
  const std::size_t first = digits.find_first_not_of('0');
  // Zero has no other digit and counts as one, which also keeps it out of the check with one digit
  // fewer.
  if (first == std::string::npos) return 1;
  return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

float read_by_strtof(const std::string& text) {
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  // The number must use up the whole text; strtof would otherwise stop quietly at the first
  // character it cannot read.
  EXPECT_EQ(*end, '\0') << text;
  return value;
}

double read_by_strtod(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  EXPECT_EQ(*end, '\0') << text;
  return value;
}

TEST(ResultsTable, ShortestTextReadsBackAsTheSameFloat) {
  // The values at the edges: both zeros, the smallest subnormal of either sign, the smallest
  // normal and the largest subnormal, the finite limits, and a whole number past 2^24, where
  // floats no longer hold each integer.
  std::vector<float> values = {0.0f, -0.0f, 1e-45f, -1e-45f, 1.17549435e-38f, 1.1754942e-38f,
                               std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                               0.1f, 0.574f, 1.0f, 9.08475971f, 16777217.0f, 3.4e-39f};
  // Random bit patterns reach the whole range of exponents, which evenly spread values would not.
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 bits(20240611);
  while (values.size() < 200000) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
    // Patterns that are NaN or infinite are drawn again; their words have a test of their own.
    if (std::isfinite(value)) values.push_back(value);
  }
  for (float value : values) {
    const std::string text = shortest_text(value);
    ASSERT_EQ(bits_of(read_by_strtof(text)), bits_of(value)) << text;
    // Shortest: the nearest decimal with one digit fewer reads as another
    // float. (A large whole number is written in full when that is no longer
    // than its exponent form, so only fractions and exponent forms are checked.)
    const int digits = significant_digits(text);
    // A single digit cannot be shortened, and the precision of digits - 2 below would be negative
    // for it.
    if (digits > 1 && text.find_first_of(".e") != std::string::npos) {
      char fewer[48];
      // The e format prints one digit before the point, so a precision of digits - 2 gives digits
      // - 1 in all: 0.574 has 3 digits and is tried as 5.7e-01.
      std::snprintf(fewer, sizeof fewer, "%.*e", digits - 2, static_cast<double>(value));
      ASSERT_NE(bits_of(read_by_strtof(fewer)), bits_of(value)) << text << " " << fewer;
    }
  }
}

TEST(ResultsTable, ShortestTextReadsBackAsTheSameDouble) {
  // Among the edges are a float widened to double, which needs many more digits than it did as a
  // float, and 2^53 + 1, which the compiler already rounds to a double.
  std::vector<double> values = {0.0, -0.0, 5e-324, 2.2250738585072014e-308,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest(), 0.1, 1.0 / 3, 9.08475971,
                                static_cast<double>(9.08475971f), 9007199254740993.0};
  // The 64-bit generator is needed here so that one draw fills a whole double.
  std::mt19937_64 bits(20240611);
  while (values.size() < 200000) {
    const double value = std::bit_cast<double>(static_cast<std::uint64_t>(bits()));
    if (std::isfinite(value)) values.push_back(value);
  }
  for (double value : values) {
    const std::string text = shortest_text(value);
    ASSERT_EQ(bits_of(read_by_strtod(text)), bits_of(value)) << text;
    const int digits = significant_digits(text);
    if (digits > 1 && text.find_first_of(".e") != std::string::npos) {
      char fewer[48];
      std::snprintf(fewer, sizeof fewer, "%.*e", digits - 2, value);
      ASSERT_NE(bits_of(read_by_strtod(fewer)), bits_of(value)) << text << " " << fewer;
    }
  }
}

TEST(ResultsTable, NumbersThatAreNotFiniteHaveTheWordsPandasAndRRead) {
  EXPECT_EQ(shortest_text(std::numeric_limits<float>::quiet_NaN()), "NaN");
  // The sign of a NaN is dropped, while that of an infinity is kept.
  EXPECT_EQ(shortest_text(-std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(shortest_text(std::numeric_limits<float>::infinity()), "Inf");
  EXPECT_EQ(shortest_text(-std::numeric_limits<float>::infinity()), "-Inf");
  EXPECT_TRUE(std::isnan(read_by_strtof("NaN")));
  EXPECT_EQ(read_by_strtof("-Inf"), -std::numeric_limits<float>::infinity());
}

TEST(ResultsTable, RowsReadBackAsWritten) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A missing p_theory and one that is NaN are different things: the second row ends in an empty
  // field, the fifth has the word NaN there, and reading must keep them apart.
  const std::vector<ResultRow> rows = {
      {0, 1, 52, "usual_F", 9.08475971f, 0.0f, 0.000512f, ""},
      {0, 1, 52, "MSE_F_100", nan, nan, std::nullopt, ""},
      {13, 13, 52, "F_tau_17", -2.5e-7f, 1.0f, std::nullopt, ""},
      {2, 2, 41, "F_tau_q05", std::numeric_limits<float>::infinity(), 0.974f, std::nullopt, ""},
      {3, 3, 42, "usual_F", nan, nan, nan, "aliased: law Petrol_1"},
      {3, 3, 42, "splits_formed", 12.0f, nan, std::nullopt, "formed at 12 of 159 split points"}};
  std::string text = kResultsHeader;
  for (const ResultRow& row : rows) text += result_row_text(row);
  // The float nearest 9.08475971 is also the float nearest 9.08476, so the shorter text loses
  // nothing.
  EXPECT_EQ(result_row_text(rows[0]), "0,1,52,usual_F,9.08476,0,0.000512,\n");
  EXPECT_EQ(result_row_text(rows[1]), "0,1,52,MSE_F_100,NaN,NaN,,\n");
  EXPECT_EQ(result_row_text(rows[4]), "3,3,42,usual_F,NaN,NaN,NaN,aliased: law Petrol_1\n");
  const std::vector<ResultRow> back = read_back(text);
  ASSERT_EQ(back.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Rows are compared as text because NaN fields would make a comparison of the numbers fail.
    EXPECT_EQ(result_row_text(back[r]), result_row_text(rows[r]));
    EXPECT_EQ(back[r].p_theory.has_value(), rows[r].p_theory.has_value());
    EXPECT_EQ(back[r].note, rows[r].note);
  }
  EXPECT_TRUE(read_back(kResultsHeader).empty());
}

// A double-precision run's table holds each number's shortest double text;
// a single-precision run's the shortest text of its value rounded to single,
// which is the value itself there.
TEST(ResultsTable, RowsOfEachPrecisionHaveItsShortestText) {
  struct Case {
    double value;
    const char* single_text;
    const char* double_text;
  };
  // The third value is a float widened to double: 6 digits find it again among floats, but 16 are
  // needed among doubles. 1e300 is beyond the floats, so rounding it to single gives infinity and
  // the word Inf.
  const Case cases[] = {
      {0.1, "0.1", "0.1"},
      {1.0 / 3, "0.33333334", "0.3333333333333333"},
      {static_cast<double>(9.08475971f), "9.08476", "9.084759712219238"},
      {9.08475971, "9.08476", "9.08475971"},
      {-2.5e-7, "-2.5e-07", "-2.5e-07"},
      {1e300, "Inf", "1e+300"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
      {-std::numeric_limits<double>::infinity(), "-Inf", "-Inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.double_text);
    const ResultRow row{4, 4, 43, "F_tau_mean", c.value, 0.5, std::nullopt, ""};
    const std::string start = "4,4,43,F_tau_mean,";
    EXPECT_EQ(result_row_text(row, numeric::Precision::kSingle),
              start + c.single_text + ",0.5,,\n");
    EXPECT_EQ(result_row_text(row, numeric::Precision::kDouble),
              start + c.double_text + ",0.5,,\n");
    // Without a precision a row is written in single.
    EXPECT_EQ(result_row_text(row), result_row_text(row, numeric::Precision::kSingle));
  }
}

// Read in double precision, a double-precision table gives back every bit
// of its numbers; read in single, each number is the nearest float.
TEST(ResultsTable, DoublePrecisionRowsReadBackBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<ResultRow> rows = {
      {0, 1, 52, "usual_F", 9.084759712345678, 1.0 / 1024, 0.000512345678901234, ""},
      {0, 1, 52, "MSE_F_100", nan, nan, std::nullopt, ""},
      {1, 1, 40, "F_tau_9", -1e300, 0.999, std::nullopt, "rank-deficient part"},
      {1, 1, 40, "F_tau_10", 1.0 / 3, 2.0 / 3, std::nullopt, ""}};
  std::string text = kResultsHeader;
  for (const ResultRow& row : rows) text += result_row_text(row, numeric::Precision::kDouble);
  const std::vector<ResultRow> back = read_back(text, numeric::Precision::kDouble);
  ASSERT_EQ(back.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Bits let the NaN row be checked in the same way as the others; the word NaN must read back
    // as the usual quiet NaN.
    EXPECT_EQ(bits_of(back[r].value), bits_of(rows[r].value)) << r;
    EXPECT_EQ(bits_of(back[r].p_bootstrap), bits_of(rows[r].p_bootstrap)) << r;
    ASSERT_EQ(back[r].p_theory.has_value(), rows[r].p_theory.has_value()) << r;
    if (rows[r].p_theory) {
      EXPECT_EQ(bits_of(*back[r].p_theory), bits_of(*rows[r].p_theory));
    }
    EXPECT_EQ(back[r].note, rows[r].note);
  }
  // The first and last rows are taken because their numbers fit a float; the third, with -1e300,
  // would have the whole table refused.
  const std::string short_rows = std::string(kResultsHeader) +
                                 result_row_text(rows[0], numeric::Precision::kDouble) +
                                 result_row_text(rows[3], numeric::Precision::kDouble);
  const std::vector<ResultRow> as_floats = read_back(short_rows, numeric::Precision::kSingle);
  ASSERT_EQ(as_floats.size(), 2u);
  // The row holds doubles even when read in single precision, so the expected value is rounded to
  // float and then widened again.
  EXPECT_EQ(as_floats[0].value, static_cast<double>(static_cast<float>(rows[0].value)));
  EXPECT_EQ(as_floats[1].p_bootstrap, static_cast<double>(2.0f / 3));
  try {
    read_back(text, numeric::Precision::kSingle);
    ADD_FAILURE() << "-1e300 read as a float";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              "r.csv: line 4: column 5 (value): out of the single-precision range: '-1e+300'");
  }
}

TEST(ResultsTable, TablesOfEarlierVersionsReadWithEmptyNotes) {
  const std::vector<ResultRow> back = read_back(
      "window,first,last,statistic,value,p_bootstrap,p_theory\n"
      "0,1,52,usual_F,9.08476,0,0.000512\n"
      "1,1,40,MSE_F_40,NaN,NaN,\n");
  ASSERT_EQ(back.size(), 2u);
  // Written again, an old row of 7 fields gains an eighth, empty one for its note.
  EXPECT_EQ(result_row_text(back[0]), "0,1,52,usual_F,9.08476,0,0.000512,\n");
  EXPECT_EQ(result_row_text(back[1]), "1,1,40,MSE_F_40,NaN,NaN,,\n");
  EXPECT_EQ(back[0].note, "");
  EXPECT_EQ(back[1].note, "");
}

TEST(ResultsTable, LabelledRowsReadBackWithTheirLabels) {
  // The last pair needs quoting, for its comma and for its quotes; the others are written bare.
  const std::string labels[][2] = {{"1932", "1983"}, {"1983Q1", "1990Q4"}, {"May, 1983", "say \"x\""}};
  std::string text = kLabelledResultsHeader;
  for (const auto& [first, last] : labels) {
    ResultRow row{1, 3, 42, "usual_F", 2.5, 0.25, 0.125, "aliased: egg_1"};
    // Setting the labels is what makes result_row_text add the two last columns, so such rows
    // belong under the labelled header.
    row.labels = ResultRow::Labels{first, last};
    text += result_row_text(row);
  }
  EXPECT_NE(text.find(",aliased: egg_1,\"May, 1983\",\"say \"\"x\"\"\"\n"), std::string::npos) << text;
  const std::vector<ResultRow> back = read_back(text);
  ASSERT_EQ(back.size(), std::size(labels));
  for (std::size_t i = 0; i < back.size(); ++i) {
    ASSERT_TRUE(back[i].labels.has_value());
    EXPECT_EQ(back[i].labels->first, labels[i][0]);
    EXPECT_EQ(back[i].labels->last, labels[i][1]);
    EXPECT_EQ(back[i].note, "aliased: egg_1");
    // 0.125 is a power of two, exact in either precision, so plain equality holds.
    EXPECT_EQ(back[i].p_theory, 0.125);
  }
  // The table without labels reads as it always has, its rows without any.
  const std::vector<ResultRow> plain =
      read_back(std::string(kResultsHeader) + "0,1,52,usual_F,9.08476,0,0.000512,\n");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FALSE(plain[0].labels.has_value());
  EXPECT_EQ(result_row_text(plain[0]), "0,1,52,usual_F,9.08476,0,0.000512,\n");
}

TEST(ResultsTable, LabelledRowsOfTheWrongShapeAreRefused) {
  // The labelled header asks for 10 fields: one label, none and three are each refused by the
  // count. An unclosed quote is reported against the two label columns together.
  const std::pair<const char*, const char*> cases[] = {
      {"0,1,52,usual_F,9,0,0.5,,1932\n", "r.csv: line 2: 9 fields, not 10"},
      {"0,1,52,usual_F,9,0,0.5,\n", "r.csv: line 2: 8 fields, not 10"},
      {"0,1,52,usual_F,9,0,0.5,,1932,1983,x\n", "r.csv: line 2: 11 fields, not 10"},
      {"0,1,52,usual_F,9,0,0.5,,\"1932,1983\n", "r.csv: line 2: columns 9 and 10"},
  };
  for (const auto& [row, message] : cases) {
    SCOPED_TRACE(row);
    try {
      read_back(std::string(kLabelledResultsHeader) + row);
      ADD_FAILURE() << "no error";
    } catch (const InputError& error) {
      // The start of the message is enough here, since the last case gives no more than that of
      // its text.
      EXPECT_TRUE(std::string(error.what()).starts_with(message)) << error.what();
    }
  }
}

TEST(ResultsTable, MalformedFileNamesTheLineAndColumn) {
  const std::string header = kResultsHeader;
  const std::string old_header = "window,first,last,statistic,value,p_bootstrap,p_theory\n";
  // The header decides how many fields a row must have, 8 with the note and 7 without. A wrong
  // header is quoted in the message, cut after 40 characters when longer. The bound on last comes
  // from the same row's first, so 9,8 gives less than 9. An overflow such as 1e99 has its own
  // message, apart from text that is no number.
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
  try {
    // 1e99 fits a double, whose largest value is about 1.8e308, so the double range needs the
    // larger 1e999 to be exceeded.
    read_back(header + "1,1,8,usual_F,1,1e999,,\n", numeric::Precision::kDouble);
    ADD_FAILURE() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              "r.csv: line 2: column 6 (p_bootstrap): out of the double-precision range: '1e999'");
  }
}

}  // namespace
}  // namespace files
