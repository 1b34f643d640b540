// Tests of the data file reader and the first-observations block.
#include "driver/data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace driver {
namespace {

// Every slot starts as this, so a value that was never filled shows.
constexpr double kU = -7.0;

// `error` decides which way a case goes: when it is empty, the read has to fill `names` and
// `rows`; otherwise it has to fail with exactly that message, and both lists are left empty.
struct DataCase {
  std::string label;
  std::optional<std::string> text;  // no text: the file does not exist
  int n;
  int numreg;
  std::vector<std::string> names;          // numreg + 1 names of 8 characters
  std::vector<std::vector<double>> rows;   // y(t), x(t, 1 .. numreg)
  std::string error;                       // the message after "<path>: "
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.label; }

// The same label also names the case's file in the test body, so labels have to be unique and
// usable in a file name.
std::string case_label(const testing::TestParamInfo<DataCase>& param) { return param.param.label; }

// Made once, on the first call, and shared by all cases of the process; mkdtemp writes the name it
// chose over the X's of `pattern`. Without a folder no case can run, hence the abort.
std::string temp_dir() {
  static const std::string dir = [] {
    std::string pattern = testing::TempDir() + "/data_file_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

// Opened in binary so that the line ends of the text reach the file unchanged, as the CR LF case
// needs. A failed ASSERT_NE returns from this helper only; the calling test goes on.
void write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

class ReadDataFile : public testing::TestWithParam<DataCase> {};

TEST_P(ReadDataFile, FillsTheSampleOrNamesTheFault) {
  const DataCase& c = GetParam();
  const std::string path = temp_dir() + "/" + c.label + ".csv";
  if (c.text) write_file(path, *c.text);
  SampleData data;
  numeric::SampleStorage& storage = data.storage;
  // The slots before y(1) are filled too, and all columns over their full leading dimension, so a
  // skipped field is seen as kU: "1 , , 3" gives 1, kU, 3.
  std::fill(storage.y() - numeric::kPreSampleSlots, storage.y() + storage.rows(), kU);
  std::fill(storage.x(), storage.x() + storage.ld() * storage.columns(), kU);
  InputFile file(path);

  if (!c.error.empty()) {
    try {
      read_data_file(file, c.n, c.numreg, data);
      ADD_FAILURE() << "read without an error";
    } catch (const InputError& e) {
      // The whole message is compared, so the line, row, field and column numbers in it count as
      // well as the wording.
      EXPECT_EQ(e.what(), path + ": " + c.error);
    }
    return;
  }
  read_data_file(file, c.n, c.numreg, data);
  for (int k = 0; k <= c.numreg; ++k) EXPECT_EQ(data.varname[k], c.names[k]) << "name " << k;
  for (int t = 1; t <= c.n; ++t) {
    EXPECT_EQ(data.y()[t - 1], c.rows[t - 1][0]) << "y(" << t << ")";
    for (int j = 1; j <= c.numreg; ++j) {
      EXPECT_EQ(data.x_at(t, j), c.rows[t - 1][j]) << "x(" << t << ", " << j << ")";
    }
  }
  // Index n is row n + 1; the storage has room for it, as a SampleData made without sizes is
  // larger than the few rows of these cases.
  EXPECT_EQ(data.y()[c.n], kU) << "a row after row n was read";
}

const std::string kBlank(8, ' ');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDataFile,
    testing::Values(
        DataCase{"names_padded_and_cut", "dep, const , lag1 ,averyverylongname,c\n1,2,3,4,5\n", 1, 4,
                 {"dep     ", "const   ", "lag1    ", "averyver", "c       "}, {{1, 2, 3, 4, 5}}, ""},
        DataCase{"quoted_names", "'real gdp', \"a,b/c\" 'it''s' \"say \"\"hi\"\" now\"\n1 2 3 4\n", 1, 3,
                 {"real gdp", "a,b/c   ", "it's    ", "say \"hi\""}, {{1, 2, 3, 4}}, ""},
        DataCase{"row_over_two_lines", "y x1 x2\n1 2\n3\n4,5,6\n", 2, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, 2, 3}, {4, 5, 6}}, ""},
        DataCase{"extra_values_ignored", "y x1\n1 2 99 98\n3 4,97\n", 2, 1,
                 {"y       ", "x1      "}, {{1, 2}, {3, 4}}, ""},
        DataCase{"empty_fields_keep_values", "y,x1,x2\n1 , , 3\n,5,,\n", 2, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, kU, 3}, {kU, 5, kU}}, ""},
        DataCase{"comma_before_line_end_is_no_empty_field", "y x1 x2\n1,2,\n3\n", 1, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, 2, 3}}, ""},
        DataCase{"slash_ends_row", "y x1 x2\n1 / 9 9\n4 5/\n", 2, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, kU, kU}, {4, 5, kU}}, ""},
        DataCase{"repeat_counts", "2*v, w x\n2*1.5 2*\n3*7,8\n", 2, 3,
                 {"v       ", "v       ", "w       ", "x       "}, {{1.5, 1.5, kU, kU}, {7, 7, 7, 8}}, ""},
        DataCase{"number_forms", "a b c d e f\n1.5D+02 -2.5d-1 +12 1.25E-3 0.1 .5\n", 1, 5,
                 {"a       ", "b       ", "c       ", "d       ", "e       ", "f       "},
                 {{150, -0.25, 12, 0.00125, 0.1, 0.5}}, ""},
        DataCase{"cr_lf_line_ends", "y,x\r\n1,2\r\n3,4", 2, 1,
                 {"y       ", "x       "}, {{1, 2}, {3, 4}}, ""},
        DataCase{"byte_order_mark", "\xEF\xBB\xBF" "dep,x\n1,2\n", 1, 1,
                 {"dep     ", "x       "}, {{1, 2}}, ""},
        DataCase{"tabs", "y\tx1\tx2\n1\t2 ,\t3\n\t4\t\t5 6\n", 2, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, 2, 3}, {4, 5, 6}}, ""},
        DataCase{"slash_cuts_names", "y x1 /\n1 2 3\n", 1, 2,
                 {"y       ", "x1      ", kBlank}, {{1, 2, 3}}, ""},
        DataCase{"only_first_n_rows", "y x\n1 2\n3 4\nNA NA\n", 2, 1,
                 {"y       ", "x       "}, {{1, 2}, {3, 4}}, ""},

        DataCase{"na", "y x1 x2\n1 2 3\n4 NA 6\n", 2, 2, {}, {},
                 "line 3: row 2, field 2 (x column 1): 'NA' is not a finite number"},
        DataCase{"spreadsheet_na", "y x\n#N/A 1\n", 1, 1, {}, {},
                 "line 2: row 1, field 1 (y): '#N/A' is not a finite number"},
        DataCase{"nan_on_continuation_line", "y x1 x2\n1 2\nNaN\n", 1, 2, {}, {},
                 "line 3: row 1, field 3 (x column 2): 'NaN' is not a finite number"},
        DataCase{"infinity", "y x\n1 -Inf\n", 1, 1, {}, {},
                 "line 2: row 1, field 2 (x column 1): '-Inf' is not a finite number"},
        DataCase{"overflow", "y x\n1e999 1\n", 1, 1, {}, {},
                 "line 2: row 1, field 1 (y): '1e999' is not a finite number "
                 "(outside the double-precision range)"},
        DataCase{"stray_word", "y x\n1 2\n3 abc\n", 2, 1, {}, {},
                 "line 3: row 2, field 2 (x column 1): 'abc' is not a finite number"},
        DataCase{"two_points", "y x\n1.2.3 4\n", 1, 1, {}, {},
                 "line 2: row 1, field 1 (y): '1.2.3' is not a finite number"},
        DataCase{"sign_after_plus", "y x\n1 +-5\n", 1, 1, {}, {},
                 "line 2: row 1, field 2 (x column 1): '+-5' is not a finite number"},
        DataCase{"repeat_count_zero", "y x\n0*5 1\n", 1, 1, {}, {},
                 "line 2: row 1, field 1 (y): '0*5' is not a finite number"},
        DataCase{"too_few_rows", "y x\n1 2\n3 4\n", 3, 1, {}, {},
                 "line 4: end of file before row 3 of 3"},
        DataCase{"file_ends_inside_row", "y x1 x2\n1 2\n", 1, 2, {}, {},
                 "line 3: end of file before field 3 (x column 2) of row 1 of 1"},
        DataCase{"too_few_names", "y x1\n1 2 3\n", 1, 2, {}, {},
                 "line 1: 2 names, 3 needed (the dependent variable and 2 regressor columns)"},
        DataCase{"one_name", "y\nx\n1 2\n", 1, 1, {}, {},
                 "line 1: 1 name, 2 needed (the dependent variable and 1 regressor column)"},
        DataCase{"empty_file", "", 1, 2, {}, {},
                 "line 1: end of file before the names "
                 "(the dependent variable and 2 regressor columns)"},
        DataCase{"missing_file", std::nullopt, 1, 2, {}, {},
                 "line 1: end of file before the names "
                 "(the dependent variable and 2 regressor columns) "
                 "(the file was missing; an empty one has been created)"}),
    case_label);

// ftell gives the length of what has reached the stream, so the records have to be passed on to
// `f` by the time the printing returns. C requires a repositioning between writing and reading a
// stream; the rewind does that and goes back to the start.
std::string written_by(int numdataprint, int numreg, const SampleData& data) {
  std::FILE* f = std::tmpfile();
  report::RecordWriter writer = report::RecordWriter::file(f);
  print_first_observations(writer, numdataprint, numreg, data);
  std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  std::size_t got = std::fread(text.data(), 1, text.size(), f);
  std::fclose(f);
  text.resize(got);
  return text;
}

// Only text closed by CR LF counts as a line; anything after the last one is dropped.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    lines.push_back(text.substr(pos, end - pos));
  }
  return lines;
}

TEST(PrintFirstObservations, WritesNothingOutsideOneTo4000) {
  SampleData data;
  for (int numdataprint : {0, -1, 4001}) {
    EXPECT_EQ(written_by(numdataprint, 2, data), "") << numdataprint;
  }
  // 4003 is two blank lines, the heading and 4000 rows; 4000 is still accepted, 4001 is not.
  EXPECT_EQ(lines_of(written_by(4000, 2, data)).size(), 4003u);
}

TEST(PrintFirstObservations, WritesHeadingAndOneLinePerRow) {
  SampleData data;
  data.y()[0] = 1.0;
  data.y()[1] = -0.5;
  data.x_at(1, 1) = 123456.0;
  data.x_at(1, 2) = -3.0;
  data.x_at(2, 2) = 1e-5;
  // A SampleData starts out as zeros, so x(2, 1) and all of row 3 print 0.00000E+00. Each value
  // takes twelve characters, a minus sign using up the blank between columns, so -3.0 follows its
  // neighbour directly.
  EXPECT_EQ(written_by(3, 2, data),
            "\r\n"
            "\r\n"
            "First      3 sample observations on dependent and explanatory variables used:\r\n"
            " 1   0.10000E+01 0.12346E+06-0.30000E+01\r\n"
            " 2  -0.50000E+00 0.00000E+00 0.10000E-04\r\n"
            " 3   0.00000E+00 0.00000E+00 0.00000E+00\r\n");
}

TEST(PrintFirstObservations, RowNumbersFrom100PrintAsAsterisks) {
  SampleData data;
  // Index 99 is row 100, the first whose number does not fit the two-character field.
  data.y()[99] = 2.0;
  std::vector<std::string> lines = lines_of(written_by(150, 1, data));
  // Two blank lines and the heading come first, so row r is lines[2 + r]: 150 rows make 153 lines,
  // and lines[102] is row 100.
  ASSERT_EQ(lines.size(), 153u);
  EXPECT_EQ(lines[2 + 99], "99   0.00000E+00 0.00000E+00");
  EXPECT_EQ(lines[2 + 100], "**   0.20000E+01 0.00000E+00");
  EXPECT_EQ(lines[2 + 150], "**   0.00000E+00 0.00000E+00");
}

}  // namespace
}  // namespace driver
