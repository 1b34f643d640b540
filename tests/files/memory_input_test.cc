// A text in memory read as the file of its name: its lines, its digest and its messages.
#include "files/memory_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/results_table.h"

namespace {

std::vector<std::string> lines_of(files::InputFile& file) {
  std::vector<std::string> lines;
  for (std::string line; file.next_line(line);) lines.push_back(line);
  return lines;
}

// The same rules hold as for a file on disk: CR LF is one line end, a leading byte-order mark is
// dropped, and an empty text has no lines.
TEST(MemoryInput, ReadsTheTextAsAFileOfIt) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\n", {"one", "two"}},
      {"\xEF\xBB\xBFmarked\n", {"marked"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    files::MemoryInput input("in.csv", c.text);
    EXPECT_EQ(lines_of(input.file()), c.lines);
    input.file().read_to_end();
    // Bytes are counted before lines are split: "one\r\ntwo\n" counts 9, though its two lines hold
    // 6 characters.
    EXPECT_EQ(input.file().bytes_read(), static_cast<std::int64_t>(c.text.size()));
  }
}

// fail throws an InputError whose text starts with the file's name and the number of the line last
// read, here 2 after two calls.
TEST(MemoryInput, MessagesNameTheFileAndTheLine) {
  files::MemoryInput input("quorvantelis.inp", "1\n2\n");
  std::string line;
  input.file().next_line(line);
  input.file().next_line(line);
  try {
    input.file().fail("not a number");
    ADD_FAILURE() << "no error";
  } catch (const files::InputError& e) {
    EXPECT_STREQ(e.what(), "quorvantelis.inp: line 2: not a number");
  }
}

TEST(ReadResultRows, ReadsRowsWithoutTheirHeaderAsTheFileReads) {
  files::ResultRow row;
  row.window = 2;
  row.first = 3;
  row.last = 40;
  row.statistic = "usual_F";
  // As a double, 0.1f differs from 0.1, so the row's text must carry enough digits to give back
  // the float's exact value.
  row.value = 0.1f;  // a float, held exactly
  row.p_bootstrap = 0.25;
  row.p_theory = 0.5;
  // Two copies of the row are joined, and the second is the one checked, so reading must go on
  // correctly past the first.
  const std::vector<files::ResultRow> rows =
      files::read_result_rows(files::result_row_text(row) + files::result_row_text(row));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].window, 2);
  EXPECT_EQ(rows[1].last, 40);
  EXPECT_EQ(rows[1].statistic, "usual_F");
  EXPECT_EQ(rows[1].value, static_cast<double>(0.1f));
  EXPECT_EQ(rows[1].p_theory, 0.5);
  // Two fields are too few for a row, which is an error and not a row filled up with zeros.
  EXPECT_THROW(files::read_result_rows("1,2\n"), files::InputError);
}

}  // namespace
