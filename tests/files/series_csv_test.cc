// The series reader takes RFC 4180 quoting and names the line and field of a
// broken record.
#include "files/series_csv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace files {
namespace {

// Reads CSV text from memory into a SeriesTable and checks its names, the fields of its records as
// text and the line on which each record begins. The stream is closed on the normal path and
// before an exception goes on, so broken input can be tried as freely as good input. error_of
// builds on this helper and turns an InputError into its message for comparison.
SeriesTable read_text(const std::string& text) {
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  EXPECT_NE(stream, nullptr);
  InputFile file("series.csv", stream);
  try {
    SeriesTable table = read_series_csv(file);
    std::fclose(stream);
    return table;
  } catch (...) {
    std::fclose(stream);
    throw;
  }
}

std::string error_of(const std::string& text) {
  try {
    read_text(text);
  } catch (const InputError& error) {
    return error.what();
  }
  // These words match none of the expected messages, so input that is wrongly accepted shows up as
  // a mismatch.
  return "no error";
}

// One input and what it must give. The lists fields and lines run in parallel, one entry for each
// record.
struct ReadCase {
  const char* what;
  std::string text;
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> fields;
  std::vector<int> lines;
};

TEST(SeriesCsv, ReadsQuotedFieldsAndKeepsEachRecordsLine) {
  const ReadCase cases[] = {
      {"plain, no final line end", "a,b\n1,2\n3,4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}, {2, 3}},
      {"CR LF and a byte-order mark", "\xEF\xBB\xBF" "a,b\r\n1,2\r\n", {"a", "b"}, {{"1", "2"}}, {2}},
      {"quotes hold commas and doubled quotes", "\"x,y\",\"say \"\"hi\"\"\"\n\"1,5\",\"\"\n",
       {"x,y", "say \"hi\""}, {{"1,5", ""}}, {2}},
      {"a quoted line end joins the next line", "a,b\n\"two\nlines\",1\n2,3\n", {"a", "b"},
       {{"two\nlines", "1"}, {"2", "3"}}, {2, 4}},
      {"empty fields", "a,b,c\n,,\n", {"a", "b", "c"}, {{"", "", ""}}, {2}},
      {"empty lines at the end are no records", "a,b\n1,2\n\n\n", {"a", "b"}, {{"1", "2"}}, {2}},
      {"one column: an empty line inside is an empty field", "a\n1\n\n3\n", {"a"},
       {{"1"}, {""}, {"3"}}, {2, 3, 4}},
  };
  for (const ReadCase& c : cases) {
    const SeriesTable table = read_text(c.text);
    EXPECT_EQ(table.names, c.names) << c.what;
    // The count must match before the loop, which indexes the records by the expected number.
    ASSERT_EQ(table.records.size(), c.fields.size()) << c.what;
    for (std::size_t r = 0; r < c.fields.size(); ++r) {
      EXPECT_EQ(table.records[r].fields, c.fields[r]) << c.what;
      EXPECT_EQ(table.records[r].line, c.lines[r]) << c.what;
    }
  }
}

TEST(SeriesCsv, BrokenRecordsNameTheLineAndField) {
  const std::pair<std::string, std::string> cases[] = {
      {"a,b\n1,2\n3\n", "series.csv: line 3: 1 field where the header has 2"},
      {"a,b\n1,2,3\n", "series.csv: line 2: 3 fields where the header has 2"},
      {"a,b\n1,2\n\n3,4\n", "series.csv: line 3: an empty line where the header has 2 fields"},
      {"a,b\n1,x\"y\n",
       "series.csv: line 2: field 2: a quote inside an unquoted field (quote the whole field and "
       "double the quote)"},
      {"a,b\n1,\"2\"3\n", "series.csv: line 2: field 2: '3' follows its closing quote"},
      {"a,b\n1,2\n\"3,4\n5,6\n", "series.csv: line 3: field 1: the quote that opens it is never closed"},
      {"", "series.csv: line 1: end of file before the header row of names"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(error_of(text), message) << text;
}

TEST(SeriesCsv, ColumnFindsTheFirstOfAName) {
  const SeriesTable table = read_text("a,b,a\n1,2,3\n");
  // A header may repeat a name. Positions count from 0, and -1 means that no column has the name.
  EXPECT_EQ(table.column("a"), 0);
  EXPECT_EQ(table.column("b"), 1);
  EXPECT_EQ(table.column("c"), -1);
}

}  // namespace
}  // namespace files
