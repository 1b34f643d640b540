// Columns found by name through an index sorted once: the column find_column
// finds, and its refusal word for word for a name no column or two have.
#include "prepare/column_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prepare/design.h"
#include "prepare/prepare_error.h"

namespace prepare {
namespace {

// The column found, or the refusal's text.
template <class Find>
std::string found(Find find) {
  try {
    return std::to_string(find());
  } catch (const PrepareError& error) {
    return error.what();
  }
}

TEST(ColumnIndex, FindsWhatFindColumnFinds) {
  struct Case {
    std::vector<std::string> header;
    std::string name;
    std::string expected;  // the column, or the start of the refusal
  };
  const Case cases[] = {
      {{"t", "y", "x"}, "x", "2"},
      {{"t", "y", "x"}, "t", "0"},
      // Sorting must lead back to the file's columns.
      {{"zeta", "beta", "alpha"}, "alpha", "2"},
      {{"ab", "a", "abc"}, "a", "1"},
      {{" y ", "\tq", "r"}, "q", "1"},
      {{" y ", "\tq", "r"}, "y", "0"},
      {{"", "x"}, "", "0"},
      {{"t", "y", "x"}, "z", "--cause: no column 'z' in panel.csv, which has t, y, x"},
      {{"t", "y", "x"}, " x", "--cause: no column ' x' in panel.csv"},
      // Two columns of one name are refused naming the first two of them.
      {{"a", "b", "a", "a"}, "a", "--cause: columns 1 and 3 of panel.csv are both named 'a'"},
      {{"b", "a ", "c", "a", "a"}, "a", "--cause: columns 2 and 4 of panel.csv are both named 'a'"},
      {{"b", "a", "a", "b"}, "b", "--cause: columns 1 and 4 of panel.csv are both named 'b'"},
  };
  for (const Case& c : cases) {
    files::SeriesTable table;
    table.file = "panel.csv";
    table.names = c.header;
    const ColumnIndex index(table);
    const std::string through_index = found([&] { return index.find(c.name, "--cause"); });
    EXPECT_EQ(through_index, found([&] { return find_column(table, c.name, "--cause"); }))
        << "'" << c.name << "'";
    EXPECT_EQ(through_index.substr(0, c.expected.size()), c.expected) << "'" << c.name << "'";
  }
}

// Every name of a wide header, the first and last among them.
TEST(ColumnIndex, FindsEveryColumnOfAWideHeader) {
  files::SeriesTable table;
  for (int j = 0; j < 300; ++j) table.names.push_back("s" + std::to_string(299 - j));
  const ColumnIndex index(table);
  for (int j = 0; j < 300; ++j) {
    ASSERT_EQ(index.find(table.names[static_cast<std::size_t>(j)], "--series"), j);
  }
}

}  // namespace
}  // namespace prepare
