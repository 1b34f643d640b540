// A data file written from names and value texts reads back as the same
// names and numbers, with no warning.
#include "files/data_file_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/data_file.h"

namespace files {
namespace {

// The names and values go through text, an in-memory stream and the reader, so writer and reader
// are checked as a pair.
TEST(DataFileWriter, WrittenFileReadsBackAsWritten) {
  // The third name holds both a quote and a comma, so it needs quoting with its inner quotes
  // doubled: a "b",c is written as "a ""b"",c".
  const std::vector<std::string> names = {"y", "y_1", "a \"b\",c", "x/1"};
  const std::vector<std::vector<std::string>> rows = {
      {"2.5", "1", "-3e-2", "+7"},
      {"12.9872650435", "2.5", "0.125", ".5"},
  };
  std::string text = data_file_text(names, rows);
  EXPECT_EQ(text.substr(0, text.find('\n')), R"("y","y_1","a ""b"",c","x/1")");
  std::FILE* stream = fmemopen(text.data(), text.size(), "r");
  ASSERT_NE(stream, nullptr);
  InputFile file("data.csv", stream);
  SampleData data(2, 3);
  InputWarnings warnings;
  read_data_file(file, 2, 3, 1, data, warnings);
  std::fclose(stream);
  EXPECT_TRUE(warnings.take_lines().empty());
  for (std::size_t j = 0; j < names.size(); ++j) {
    // Names are stored at the fixed width kNameLength, filled up with blanks, so the expected name
    // is padded before the comparison.
    std::string padded = names[j];
    padded.resize(kNameLength, ' ');
    EXPECT_EQ(data.varname[j], padded);
  }
  for (int t = 1; t <= 2; ++t) {
    const std::vector<std::string>& row = rows[t - 1];
    EXPECT_EQ(data.y()[t - 1], std::stod(row[0]));
    // x_at counts rows and regressors from 1, while y() counts from 0. Field 0 of a row is y, so
    // regressor j is field j.
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(data.x_at(t, j), std::stod(row[j])) << t << "," << j;
  }
}

}  // namespace
}  // namespace files
