// The window file read back: its split points and rows, over continued lines too.
#include "files/window_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace files {
namespace {

WindowTable read_back(const std::string& text) {
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  InputFile file("w.csv", stream);
  WindowTable table = read_window_file(file);
  std::fclose(stream);
  return table;
}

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
    const WindowRow rows[] = {row_of(1, taumax - taumin + 1), row_of(2, taumax - taumin + 1)};
    for (const WindowRow& row : rows) write_window_row(out, row);
    const WindowTable table = read_back(text);
    EXPECT_EQ(table.taumin, taumin);
    EXPECT_EQ(table.taumax, taumax);
    ASSERT_EQ(table.rows.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
      EXPECT_EQ(table.rows[r].window, rows[r].window);
      EXPECT_EQ(table.rows[r].end, rows[r].end);
      ASSERT_EQ(table.rows[r].pvalues.size(), rows[r].pvalues.size());
      for (std::size_t k = 0; k < rows[r].pvalues.size(); ++k) {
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

TEST(WindowFile, HeaderOnlyFileHasNoRows) {
  std::string text;
  report::RecordWriter out = report::RecordWriter::memory(text);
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
  const std::size_t first_pvalue = bad.find(" , ", bad.find("\r\n")) - 20;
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
