// Tests of the data file reader and the first-observations block.
#include "files/data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace files {
namespace {

// Every slot starts as this, so a value that was never filled shows.
constexpr double kU = -7.0;

// One input file and what reading it must give. A non-empty error picks the failing branch of the
// test, where names, rows and warnings are not compared, so those cases leave names and rows
// empty.
struct DataCase {
  // Serves as both the test's name and the file's name. Googletest accepts letters, digits and
  // underscores here and wants each label to be unique; a repeated one would also reuse another
  // case's file.
  std::string label;
  // An empty string is still a file, of zero bytes, which is how empty_file differs from
  // missing_file.
  std::optional<std::string> text;  // no text: the file does not exist
  int n;
  int numreg;
  std::vector<std::string> names;          // numreg + 1 names of 8 characters
  // A field the reader must leave alone is given as kU: "1 , , 3" is expected as {1, kU, 3}, not
  // with a 0 in the middle.
  std::vector<std::vector<double>> rows;   // y(t), x(t, 1 .. numreg)
  std::string error;                       // the message after "<path>: "
  int numlag = 0;
  // The path is known only at run time, so the test puts the prefix on. The defaults here and on
  // numlag let a case stop after its error text.
  std::vector<std::string> warnings = {};  // each after "quorvantelis: warning: <path>: "
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// DataCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.label; }

std::string case_label(const testing::TestParamInfo<DataCase>& param) { return param.param.label; }

// The directory is made on the first call and shared by the later ones in this process. Its name
// is new to each process, so test runs side by side do not write over each other's files.
std::string temp_dir() {
  static const std::string dir = [] {
    std::string pattern = testing::TempDir() + "/data_file_XXXXXX";
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string ending in
    // them, and afterwards it holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

// Returns void because ASSERT_NE needs that. A failed open leaves this function but not the test
// that called it.
void write_file(const std::string& path, const std::string& text) {
  // Binary mode keeps the bytes as the case spells them, which matters for CR LF line ends and for
  // a last line without an end.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

class ReadDataFile : public testing::TestWithParam<DataCase> {};

TEST_P(ReadDataFile, FillsTheSampleOrNamesTheFault) {
  const DataCase& c = GetParam();
  const std::string path = temp_dir() + "/" + c.label + ".csv";
  // With no text nothing is written, and since the directory is new and the label unique, the path
  // does not exist.
  if (c.text) write_file(path, *c.text);
  SampleData data;
  numeric::SampleStorage& storage = data.storage;
  // The fill starts kPreSampleSlots before y() so that the slots ahead of the first observation
  // are marked too.
  std::fill(storage.y() - numeric::kPreSampleSlots, storage.y() + storage.rows(), kU);
  // Covers ld() times columns() values, the whole of x and not just the n by numreg part the case
  // uses.
  std::fill(storage.x(), storage.x() + storage.ld() * storage.columns(), kU);
  InputWarnings warnings;

  if (!c.error.empty()) {
    // Opening and reading both stand inside the try, so an InputError from either is compared with
    // the case's message.
    try {
      InputFile file(path);
      read_data_file(file, c.n, c.numreg, c.numlag, data, warnings);
      ADD_FAILURE() << "read without an error";
    } catch (const InputError& e) {
      // The right side is a std::string, so the texts are compared, not pointers. The whole
      // message must match, path included.
      EXPECT_EQ(e.what(), path + ": " + c.error);
    }
    // Works both ways: the file of a case with text must still be there, and that of missing_file
    // must still be absent.
    EXPECT_EQ(std::filesystem::exists(path), c.text.has_value()) << "a missing file was created";
    return;
  }
  // No try here: an exception in a case that expects success fails the test by itself.
  InputFile file(path);
  read_data_file(file, c.n, c.numreg, c.numlag, data, warnings);
  // Name 0 is the dependent variable and name k is x column k. The padding blanks count in the
  // comparison.
  for (int k = 0; k <= c.numreg; ++k) EXPECT_EQ(data.varname[k], c.names[k]) << "name " << k;
  for (int t = 1; t <= c.n; ++t) {
    EXPECT_EQ(data.y()[t - 1], c.rows[t - 1][0]) << "y(" << t << ")";
    for (int j = 1; j <= c.numreg; ++j) {
      // Equality is exact, so the reader must give the same double as the compiler does for the
      // literal: "1.5D+02" must be 150 and "0.1" the double nearest to it.
      EXPECT_EQ(data.x_at(t, j), c.rows[t - 1][j]) << "x(" << t << ", " << j << ")";
    }
  }
  // Rows count from 1, so index n is row n + 1. In only_first_n_rows that row is "NA NA", which
  // would be an error if it were read.
  EXPECT_EQ(data.y()[c.n], kU) << "a row after row n was read";
  std::vector<std::string> expected;
  for (const std::string& w : c.warnings) expected.push_back("quorvantelis: warning: " + path + ": " + w);
  // Compares order and number as well as text. A case that lists no warnings therefore fails if
  // the reader gives one.
  EXPECT_EQ(warnings.take_lines(), expected);
}

// The parentheses matter: braces would make a string of two characters, the one with code 8 and a
// blank.
const std::string kBlank(8, ' ');
const std::string kContinued =
    "line 2: 1 data row holds fewer values than the model uses and takes the rest from the next line";
const std::string kEmptyFields =
    "empty fields stand for a needed name or value; the name is left blank, the value 0";
// The plural wording, for two lines or more. The names line counts too: in row_numbers_in_front it
// and three data rows make 4.
const std::string kExtraThree =
    "lines hold more values than the model uses (3 per row: y and 2 regressor columns); the extra "
    "values are not read";
const std::string kLagOne =
    "data rows have a lag column that is not y lagged (here x column 1, which should equal y of the "
    "row before); the values are used as read";

// The cases with rows come first, then those with an error. In repeat_counts "2*1.5 2*" is two
// values of 1.5 and two empty fields, so the row is {1.5, 1.5, kU, kU} with a warning for 2 fields
// from field 3 on, and "3*7,8" is {7, 7, 7, 8}. A slash differs from an empty field: it ends the
// row, the rest stays kU and no warning is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDataFile,
    testing::Values(
        DataCase{"names_padded_and_cut", "dep, const , lag1 ,averyverylongname,c\n1,2,3,4,5\n", 1, 4,
                 {"dep     ", "const   ", "lag1    ", "averyver", "c       "}, {{1, 2, 3, 4, 5}}, ""},
        DataCase{"quoted_names", "'real gdp', \"a,b/c\" 'it''s' \"say \"\"hi\"\" now\"\n1 2 3 4\n", 1, 3,
                 {"real gdp", "a,b/c   ", "it's    ", "say \"hi\""}, {{1, 2, 3, 4}}, ""},
        DataCase{"row_over_two_lines", "y x1 x2\n1 2\n3\n4,5,6\n", 2, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, 2, 3}, {4, 5, 6}}, "", 0, {kContinued}},
        DataCase{"extra_values_ignored", "y x1\n1 2 99 98\n3 4,97\n", 2, 1,
                 {"y       ", "x1      "}, {{1, 2}, {3, 4}}, "", 0,
                 {"line 2, field 3: 2 lines hold more values than the model uses (2 per row: y "
                  "and 1 regressor column); the extra values are not read"}},
        DataCase{"empty_fields_keep_values", "y,x1,x2\n1 , , 3\n,5,,\n", 2, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, kU, 3}, {kU, 5, kU}}, "", 0,
                 {"line 2, field 2: 3 " + kEmptyFields}},
        DataCase{"comma_before_line_end_is_no_empty_field", "y x1 x2\n1,2,\n3\n", 1, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, 2, 3}}, "", 0, {kContinued}},
        DataCase{"slash_ends_row", "y x1 x2\n1 / 9 9\n4 5/\n", 2, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, kU, kU}, {4, 5, kU}}, ""},
        DataCase{"repeat_counts", "2*v, w x\n2*1.5 2*\n3*7,8\n", 2, 3,
                 {"v       ", "v       ", "w       ", "x       "}, {{1.5, 1.5, kU, kU}, {7, 7, 7, 8}}, "",
                 0, {"line 2, field 3: 2 " + kEmptyFields}},
        DataCase{"number_forms", "a b c d e f\n1.5D+02 -2.5d-1 +12 1.25E-3 0.1 .5\n", 1, 5,
                 {"a       ", "b       ", "c       ", "d       ", "e       ", "f       "},
                 {{150, -0.25, 12, 0.00125, 0.1, 0.5}}, ""},
        // Beyond the square root of the largest float, 1.8447E+19, a square
        // overflows single precision; the first such value is named.
        DataCase{"huge_values_warned", "y,x\n1,1.84E19\n2,-1e20\n3e38,4\n1e308,5\n", 4, 1,
                 {"y       ", "x       "}, {{1, 1.84e19}, {2, -1e20}, {3e38, 4}, {1e308, 5}}, "", 0,
                 {"line 3, field 2: 3 values are larger than 1.8E+19 in magnitude (here column 'x': "
                  "'-1e20'); the square of such a value overflows single precision, so the sums of "
                  "squares are infinite and the statistics NaN: rescale the series"}},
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
        DataCase{"row_numbers_in_front", "\"\",\"y\",\"ylag1\",\"x\"\n\"1\",10,0,5\n\"2\",20,10,6\n\"3\",30,20,7\n",
                 3, 2, {kBlank, "y       ", "ylag1   "}, {{1, 10, 0}, {2, 20, 10}, {3, 30, 20}}, "", 1,
                 {"line 1, field 4: 4 " + kExtraThree, "line 3, field 2: 2 " + kLagOne}},
        DataCase{"year_in_front", "year,y,ylag1,x\n1990,10,0,5\n1991,20,10,6\n", 2, 2,
                 {"year    ", "y       ", "ylag1   "}, {{1990, 10, 0}, {1991, 20, 10}}, "", 1,
                 {"line 1, field 4: 3 " + kExtraThree,
                  "line 3, field 2: 1 data row has a lag column that is not y lagged (here x "
                  "column 1, which should equal y of the row before); the values are used as read"}},
        DataCase{"numlag_1_on_two_lag_columns", "y,ylag1,ylag2,x\n30,20,10,5\n40,30,20,6\n", 2, 2,
                 {"y       ", "ylag1   ", "ylag2   "}, {{30, 20, 10}, {40, 30, 20}}, "", 1,
                 {"line 1, field 4: 3 " + kExtraThree}},
        DataCase{"leads_as_lags", "y,ylead,x\n10,20,5\n20,30,6\n30,40,7\n", 3, 2,
                 {"y       ", "ylead   ", "x       "}, {{10, 20, 5}, {20, 30, 6}, {30, 40, 7}}, "", 1,
                 {"line 3, field 2: 2 " + kLagOne}},
        DataCase{"second_lag_differs", "y l1 l2\n1 0 0\n2 1 0\n3 2 9\n4 3 2\n", 4, 2,
                 {"y       ", "l1      ", "l2      "}, {{1, 0, 0}, {2, 1, 0}, {3, 2, 9}, {4, 3, 2}}, "", 2,
                 {"line 4, field 3: 1 data row has a lag column that is not y lagged (here x "
                  "column 2, which should equal y of 2 rows before); the values are used as read"}},
        DataCase{"lags_of_y_as_read", "y l1 l2\n1.5 0 0\n2.5 1.5 0\n3.5 2.50 1.5e0\n", 3, 2,
                 {"y       ", "l1      ", "l2      "}, {{1.5, 0, 0}, {2.5, 1.5, 0}, {3.5, 2.5, 1.5}}, "", 2},
        DataCase{"empty_name_and_leading_comma", "y,,x2\n,1,2\n", 1, 2,
                 {"y       ", kBlank, "x2      "}, {{kU, 1, 2}}, "", 0, {"line 1, field 2: 2 " + kEmptyFields}},
        DataCase{"repeated_empty_fields", "y x1 x2\n1 2*\n", 1, 2,
                 {"y       ", "x1      ", "x2      "}, {{1, kU, kU}}, "", 0, {"line 2, field 2: 2 " + kEmptyFields}},
        DataCase{"numeric_names", "1 2 3\n4 5 6\n", 1, 2,
                 {"1       ", "2       ", "3       "}, {{4, 5, 6}}, "", 0,
                 {"line 1: every name reads as a number, so the file seems to have no names row; "
                  "this line is taken as the names all the same"}},
        DataCase{"one_name_not_a_number", "y 2 3\n4 5 6\n", 1, 2,
                 {"y       ", "2       ", "3       "}, {{4, 5, 6}}, ""},
        DataCase{"slash_and_trailing_separators_are_no_extra_values", "y,x,\n1,2,,\n3 4 / 5\n", 2, 1,
                 {"y       ", "x       "}, {{1, 2}, {3, 4}}, ""},
        DataCase{"repeat_past_the_row", "y x\n3*1\n", 1, 1, {"y       ", "x       "}, {{1, 1}}, "", 0,
                 {"line 2, field 3: 1 line holds more values than the model uses (2 per row: y and 1 "
                  "regressor column); the extra values are not read"}},
        DataCase{"blank_line_between_rows", "y x\n1 2\n\n3 4\n", 2, 1,
                 {"y       ", "x       "}, {{1, 2}, {3, 4}}, "", 0,
                 {"line 3: 1 data row holds fewer values than the model uses and takes the rest "
                  "from the next line"}},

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
        DataCase{"short_row_then_end_of_file", "y x1 x2\n1 2 3\n4 5\n6 7 8\n9 10 11\n", 4, 2, {}, {},
                 "line 3: row 2 has 2 of 3 values and continues on the next line; the file then "
                 "ends before row 4 is complete"},
        DataCase{"short_row_onto_empty_last_line", "y x1 x2\n1 2 3\n4 5\n\n", 2, 2, {}, {},
                 "line 3: row 2 has 2 of 3 values and continues on the next line; the file then "
                 "ends before row 2 is complete"},
        DataCase{"long_token_quoted_in_part", "y x\n" + std::string(100000, 'a') + " 1\n", 1, 1, {}, {},
                 "line 2: row 1, field 1 (y): '" + std::string(40, 'a') + "...' is not a finite number"},
        DataCase{"line_over_the_cap", "y x\n1 " + std::string(3 << 20, '2') + "\n", 1, 1, {}, {},
                 "line 2: longer than 1048576 characters"},
        DataCase{"too_few_names", "y x1\n1 2 3\n", 1, 2, {}, {},
                 "line 1: 2 names, 3 needed (the dependent variable and 2 regressor columns)"},
        DataCase{"one_name", "y\nx\n1 2\n", 1, 1, {}, {},
                 "line 1: 1 name, 2 needed (the dependent variable and 1 regressor column)"},
        DataCase{"empty_file", "", 1, 2, {}, {},
                 "line 1: end of file before the names "
                 "(the dependent variable and 2 regressor columns)"},
        DataCase{"missing_file", std::nullopt, 1, 2, {}, {},
                 "cannot be opened: No such file or directory"}),
    case_label);

// Runs print_first_observations into an unnamed temporary file and returns the bytes it wrote,
// line ends included.
std::string written_by(int numdataprint, int numreg, const SampleData& data) {
  std::FILE* f = std::tmpfile();
  report::RecordWriter writer = report::RecordWriter::file(f);
  print_first_observations(writer, numdataprint, numreg, data);
  // The position after writing is the length of the text, and ftell counts bytes still in the
  // stream's buffer.
  std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
  // Also flushes what was written; a stream must be repositioned before it goes from writing to
  // reading.
  std::rewind(f);
  std::size_t got = std::fread(text.data(), 1, text.size(), f);
  std::fclose(f);
  // A short read would otherwise leave zero characters at the end.
  text.resize(got);
  return text;
}

// Splits at CR LF and drops the line ends. Text after the last CR LF is not returned, so an
// unfinished line would not be counted.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  // The condition sets end before the body or the step uses it; the step of 2 passes both
  // characters of the line end.
  for (std::size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    lines.push_back(text.substr(pos, end - pos));
  }
  return lines;
}

TEST(PrintFirstObservations, WritesNothingOutsideOneTo4000) {
  SampleData data;
  // 0 and 4001 lie just outside the accepted range at either end.
  for (int numdataprint : {0, -1, 4001}) {
    EXPECT_EQ(written_by(numdataprint, 2, data), "") << numdataprint;
  }
  // The upper limit itself still prints: two blank lines, the heading and 4000 rows make 4003.
  EXPECT_EQ(lines_of(written_by(4000, 2, data)).size(), 4003u);
}

TEST(PrintFirstObservations, WritesHeadingAndOneLinePerRow) {
  SampleData data;
  data.y()[0] = 1.0;
  data.y()[1] = -0.5;
  // Five digits are kept, so 123456 is rounded to 0.12346E+06.
  data.x_at(1, 1) = 123456.0;
  // With its sign this value fills all 12 characters of its field, so it stands against the number
  // before it with no blank between.
  data.x_at(1, 2) = -3.0;
  // x(2, 1) and all of row 3 are left unset and are expected to print as zeros.
  data.x_at(2, 2) = 1e-5;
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
  // Index 99 is row 100. The value 2 identifies that row in the output, where its number can no
  // longer be read.
  data.y()[99] = 2.0;
  std::vector<std::string> lines = lines_of(written_by(150, 1, data));
  // Two blank lines and the heading come before the 150 rows, so row t is lines[2 + t]. The
  // assertion also keeps the indexing below within the vector.
  ASSERT_EQ(lines.size(), 153u);
  EXPECT_EQ(lines[2 + 99], "99   0.00000E+00 0.00000E+00");
  // The row number has a field of two characters; 100 needs three, so the field is filled with
  // asterisks while the values print as usual.
  EXPECT_EQ(lines[2 + 100], "**   0.20000E+01 0.00000E+00");
  EXPECT_EQ(lines[2 + 150], "**   0.00000E+00 0.00000E+00");
}

}  // namespace
}  // namespace files
