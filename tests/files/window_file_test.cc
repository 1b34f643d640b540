// The window file: each p-value's exact value in its field, and the file read back in either
// precision: its split points and rows, over continued lines too.
#include "files/window_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace files {
namespace {

// Writes window tables into a string through a RecordWriter and reads them back from memory with
// read_window_file. The header goes first, because the reader gets taumin and taumax from it. A
// full row then holds kWindowSummaryColumns p-values and one more for each split point from taumin
// to taumax, both included. P-values are stored to eight decimals, so the tests expect the number
// nearest those decimals, in the precision asked for, and not the original number.
WindowTable read_back(const std::string& text,
                      numeric::Precision precision = numeric::Precision::kSingle) {
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  InputFile file("w.csv", stream);
  WindowTable table = read_window_file(file, precision);
  std::fclose(stream);
  return table;
}

// Builds a row with repeatable p-values that differ from field to field: multiples of 1/999
// between 0 and 1, with NaN at positions 3, 10, 17 and so on. For window 1, position 0 gives 1/999
// and position 1 gives 38/999.
WindowRow row_of(int window, int splits) {
  WindowRow row{window, window, window + 99, {}};
  for (int k = 0; k < kWindowSummaryColumns + splits; ++k) {
    row.pvalues.push_back(k % 7 == 3 ? NAN : static_cast<float>((k * 37 + window) % 1000) / 999.0f);
  }
  return row;
}

TEST(WindowFile, RowsReadBackAsWrittenWithFewAndManySplitPoints) {
  // 140 split points: the header and every row run onto a second line.
  for (int taumax : {12, 149}) {
    SCOPED_TRACE(taumax);
    const int taumin = 10;
    std::string text;
    report::RecordWriter out = report::RecordWriter::memory(text);
    write_window_header(out, taumin, taumax);
    // Both ends count as split points: 10 to 12 gives 3, and 10 to 149 gives 140.
    const WindowRow rows[] = {row_of(1, taumax - taumin + 1), row_of(2, taumax - taumin + 1)};
    for (const WindowRow& row : rows) write_window_row(out, row);
    const WindowTable table = read_back(text);
    EXPECT_EQ(table.taumin, taumin);
    EXPECT_EQ(table.taumax, taumax);
    ASSERT_EQ(table.rows.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
      EXPECT_EQ(table.rows[r].window, rows[r].window);
      EXPECT_EQ(table.rows[r].end, rows[r].end);
      // The sizes must agree before the loop indexes both lists.
      ASSERT_EQ(table.rows[r].pvalues.size(), rows[r].pvalues.size());
      for (std::size_t k = 0; k < rows[r].pvalues.size(); ++k) {
        // NaN is never near anything, itself included, so it needs its own branch. In the other
        // one, 5e-9 is half a unit of the eighth decimal and 1e-8 leaves room for rounding to
        // float.
        if (std::isnan(rows[r].pvalues[k])) {
          EXPECT_TRUE(std::isnan(table.rows[r].pvalues[k]));
        } else {
          // Eight decimals, then the nearest float.
          EXPECT_NEAR(table.rows[r].pvalues[k], rows[r].pvalues[k], 5e-9 + 1e-8) << k;
        }
      }
    }
  }
}

// A field shows its number's own value to eight decimals: a double-precision
// p-value is never rounded to single on its way, and a single-precision one
// shows the digits it always showed.
TEST(WindowFile, FieldsShowTheExactValueOfTheirNumber) {
  struct Case {
    double pvalue;
    const char* field;
  };
  // The first value lies just above the midpoint between two eighth decimals and rounds up; its
  // nearest float lies below the midpoint and rounds down. In the same way 0.999999994 stays under
  // 1 as a double but becomes 1 as a float. 1e12 with eight decimals needs 22 characters, more
  // than the field's 20, so the field is filled with stars.
  const Case cases[] = {
      {0.1234567850001, "          0.12345679"},
      {static_cast<double>(static_cast<float>(0.1234567850001)), "          0.12345678"},
      {static_cast<double>(0.1f), "          0.10000000"},
      {0.999999994, "          0.99999999"},
      {static_cast<double>(0.999999994f), "          1.00000000"},
      {1e12, "********************"},
      {std::numeric_limits<double>::quiet_NaN(), "                 NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string text;
    report::RecordWriter out = report::RecordWriter::memory(text);
    // The writer puts out as many p-values as the row holds, so one is enough to look at a single
    // field.
    write_window_row(out, WindowRow{1, 1, 30, {c.pvalue}});
    EXPECT_EQ(text, std::string("    1,    1,   30,") + c.field + " , \r\n");
  }
}

// Read back in double precision, a field gives the double nearest its
// eight decimals; in single precision, the float nearest them.
TEST(WindowFile, PValuesReadBackInTheRunsPrecision) {
  std::string text;
  report::RecordWriter out = report::RecordWriter::memory(text);
  write_window_header(out, 8, 8);
  WindowRow row = row_of(1, 1);
  // Neither value can be held in eight decimals, so the rounding in the file shows. Position 3
  // keeps the NaN that row_of put there.
  row.pvalues[0] = 0.1234567850001;
  row.pvalues[1] = 1.0 / 3;
  write_window_row(out, row);
  const WindowTable as_doubles = read_back(text, numeric::Precision::kDouble);
  const WindowTable as_floats = read_back(text, numeric::Precision::kSingle);
  ASSERT_EQ(as_doubles.rows.size(), 1u);
  ASSERT_EQ(as_floats.rows.size(), 1u);
  // The field holds 0.12345679, so that decimal's double comes back; the digits cut off in writing
  // are gone.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(as_doubles.rows[0].pvalues[0]),
            std::bit_cast<std::uint64_t>(0.12345679));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(as_doubles.rows[0].pvalues[1]),
            std::bit_cast<std::uint64_t>(0.33333333));
  // The p-values are held as doubles in either precision, so the expected float is widened before
  // comparing.
  EXPECT_EQ(as_floats.rows[0].pvalues[0], static_cast<double>(0.12345679f));
  EXPECT_EQ(as_floats.rows[0].pvalues[1], static_cast<double>(0.33333333f));
  EXPECT_TRUE(std::isnan(as_doubles.rows[0].pvalues[3]));
}

TEST(WindowFile, HeaderOnlyFileHasNoRows) {
  std::string text;
  report::RecordWriter out = report::RecordWriter::memory(text);
  // Equal bounds are the smallest range, a single split point.
  write_window_header(out, 8, 8);
  const WindowTable table = read_back(text);
  EXPECT_EQ(table.taumin, 8);
  EXPECT_EQ(table.taumax, 8);
  EXPECT_TRUE(table.rows.empty());
}

TEST(WindowFile, MalformedFileNamesTheLine) {
  std::string text;
  report::RecordWriter out = report::RecordWriter::memory(text);
  write_window_header(out, 8, 9);
  write_window_row(out, row_of(1, 2));
  const std::string cut = text.substr(0, text.rfind(" , ", text.size() - 6) + 3) + "\r\n";
  std::string bad = text;
  // The search starts at the header's line end. The window numbers have no blank before their
  // commas, so the first match follows the first p-value, whose field begins 20 characters
  // earlier.
  const std::size_t first_pvalue = bad.find(" , ", bad.find("\r\n")) - 20;
  // Seventeen blanks and three letters keep the field 20 wide, so nothing after it moves.
  bad.replace(first_pvalue, 20, std::string(17, ' ') + "bad");
  const std::string cases[][2] = {
      {"  window num   ,   start obs.   , \r\n", "w.csv: line 2: end of file before the header"},
      {"window,start\r\n", "w.csv: line 1: text after the last field's comma: 'start'"},
      {bad, "w.csv: line 2: not a p-value: 'bad'"},
      {cut, "w.csv: line 3: end of file before the rest of the row that begins on line 2"},
  };
  for (const auto& c : cases) {
    try {
      read_back(c[0]);
      ADD_FAILURE() << "read " << c[1];
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), c[1]);
    }
  }
}

}  // namespace
}  // namespace files
