// Tests of the parameter records and the split-point set-up.
#include "driver/parameters.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace driver {
namespace {

// Writes small parameter files and checks how their records are read, which warnings they raise,
// and how the split points are then set up. The first tests read single records from fixed
// columns; later ones take twelve-record files through the run's sequence until a stop, or call
// the split-point set-up directly and compare the report text, the fields and the weights. The
// files share one directory, made on first use by mkdtemp and kept in a static, which file_with
// fills under numbered names.
std::string temp_dir() {
  static const std::string dir = [] {
    std::string pattern = testing::TempDir() + "/parameters_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

// Writes `text` to a fresh file of the test directory and returns its path.
std::string file_with(const std::string& text) {
  // The counter gives every call its own path, so a case never reads the records of another and a
  // path in a message belongs to one text.
  static int count = 0;
  const std::string path = temp_dir() + "/records_" + std::to_string(++count) + ".inp";
  // Binary mode keeps the line ends as given, which the CR LF cases depend on.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

struct RecordCase {
  const char* record;
  std::int32_t value;
};

// Blanks among the five columns are skipped, not taken as an end or as zeros: '1 2 345' has '1 2
// 3' in columns 1 to 5 and reads as 123, and '-  5' reads as -5. Five blank columns, or an empty
// record, read as 0. Text from column 6 on does not change the value.
TEST(ReadParameterRecord, TakesTheIntegerOfColumnsOneToFive) {
  const RecordCase cases[] = {
      {"   12", 12},     {"12   ", 12},      {" 1 2 ", 12},     {"", 0},
      {"     ", 0},      {"12345678", 12345}, {"1 2 345", 123},  {"-9999", -9999},
      {"  +7 comment", 7}, {"-  5", -5},     {"99999", 99999},  {"    0", 0},
  };
  for (const RecordCase& c : cases) {
    // The added newline makes the empty record a blank line, which reads as 0; an empty file would
    // have no record at all.
    InputFile file(file_with(std::string(c.record) + "\n"));
    InputWarnings warnings;
    EXPECT_EQ(read_parameter_record(file, "n", warnings), c.value) << "record '" << c.record << "'";
  }
}

TEST(ReadParameterRecord, ReadsRecordsInOrderWithCrLfLikeLf) {
  for (const char* end : {"\n", "\r\n"}) {
    const std::string e = end;
    // Four records: 12, an empty one, 3 and -4. With CR LF the empty record still holds a CR,
    // which must not be taken for a bad character.
    InputFile file(file_with("12" + e + e + "3" + e + "  -4 the rest" + e));
    InputWarnings warnings;
    EXPECT_EQ(read_parameter_record(file, "n", warnings), 12);
    EXPECT_EQ(read_parameter_record(file, "numvarreadin", warnings), 0);
    EXPECT_EQ(read_parameter_record(file, "numlag", warnings), 3);
    EXPECT_EQ(read_parameter_record(file, "numcause", warnings), -4);
    // The end of the file is an error, unlike a blank record, which reads as 0.
    EXPECT_THROW(read_parameter_record(file, "numsim", warnings), InputError)
        << "a record after the last";
  }
}

struct ErrorCase {
  std::string text;  // the bad record is the last one
  int line;
};

TEST(ReadParameterRecord, RejectsColumnsWithoutAnIntegerNamingFileAndLine) {
  const ErrorCase cases[] = {
      {"ab\n", 1},    {"1.5\n", 1}, {"-\n", 1},       {"1-2\n", 1}, {"   40\n  x1\n", 2},
      {"+\n", 1},     {"--5\n", 1}, {"    1\n    2\n", 3},
  };
  for (const ErrorCase& c : cases) {
    const std::string path = file_with(c.text);
    InputFile file(path);
    InputWarnings warnings;
    try {
      // Good records before the bad one are read and dropped. Three reads reach the error in the
      // longest case, and the throw skips the failure below.
      for (int i = 0; i < 3; ++i) read_parameter_record(file, "numlag", warnings);
      ADD_FAILURE() << "no error for '" << c.text << "'";
    } catch (const InputError& e) {
      const std::string message = e.what();
      const std::string where = path + ": line " + std::to_string(c.line) + ": ";
      // Only the start of the message is compared, so the path and line are fixed while the
      // wording after them stays free. The parameter's name must appear somewhere in it.
      EXPECT_EQ(message.substr(0, where.size()), where) << message;
      EXPECT_NE(message.find("numlag"), std::string::npos) << message;
    }
  }
}

// The warning text of one blank record and of one with a digit in column 6.
const std::string kBlank =
    "1 parameter record is blank in columns 1 to 5 and read as 0 (a blank line shifts every "
    "record after it)";
const std::string kColumnSix =
    "1 parameter record has a digit in column 6 right after the number; only columns 1 to 5 are "
    "read (123456 reads as 12345)";

struct SuspiciousRecordCase {
  const char* record;
  std::int32_t value;
  std::string warning;  // empty: none
};

// Records that read, but likely not as meant, are noted; the value read
// stays what columns 1 to 5 hold.
TEST(ReadParameterRecord, NotesBlankRecordsAndDigitsInColumnSix) {
  // Column 6 counts only when its digit directly follows the number. '    12' has its 1 in column
  // 5, so the 2 is cut off and the value is 1. '1234 56' also has a digit in column 6, but the
  // blank in column 5 has already ended the number, so nothing is noted. '     7' has a digit
  // there too, yet columns 1 to 5 are blank, and it is noted as a blank record alone.
  const SuspiciousRecordCase cases[] = {
      {"123456", 12345, kColumnSix}, {"100000", 10000, kColumnSix}, {"    12", 1, kColumnSix},
      {"12345678", 12345, kColumnSix}, {"", 0, kBlank},            {"     ", 0, kBlank},
      {"     7", 0, kBlank},         {"12345 6", 12345, ""},       {"1234 56", 1234, ""},
      {"   12 n", 12, ""},           {"-9999x", -9999, ""},
  };
  for (const SuspiciousRecordCase& c : cases) {
    const std::string path = file_with(std::string(c.record) + "\n");
    InputFile file(path);
    InputWarnings warnings;
    EXPECT_EQ(read_parameter_record(file, "n", warnings), c.value) << "record '" << c.record << "'";
    const std::vector<std::string> expected =
        c.warning.empty() ? std::vector<std::string>{}
                          : std::vector<std::string>{"quorvantelis: warning: " + path + ": line 1: " +
                                                     c.warning};
    EXPECT_EQ(warnings.take_lines(), expected) << "record '" << c.record << "'";
  }
}

TEST(ReadParameterRecord, CountsEachKindOnceWithItsFirstLine) {
  const std::string path = file_with("   40\n123456\n\n100000\n    5\n     \n");
  InputFile file(path);
  InputWarnings warnings;
  for (int i = 0; i < 6; ++i) read_parameter_record(file, "n", warnings);
  const std::string at = "quorvantelis: warning: " + path + ": ";
  EXPECT_EQ(warnings.take_lines(),
            (std::vector<std::string>{
                at + "line 3: 2 parameter records are blank in columns 1 to 5 and read as 0 "
                     "(a blank line shifts every record after it)",
                at + "line 2: 2 parameter records have a digit in column 6 right after the number; "
                     "only columns 1 to 5 are read (123456 reads as 12345)"}));
}

// The twelve records of a small complete run: numreg 3, full-sample splits
// [8, 32], windows of 30; `changes` replaces record r by v for each {r, v}.
std::string records(std::initializer_list<std::pair<int, int>> changes = {}) {
  // In order: n, numvarreadin, numlag, numcause and numsim, two records the cases leave at 0, then
  // iwild, mindf, iseed, ilagdep and lengthwindow. The split bounds follow as numreg + mindf = 2 +
  // 1 + 5 = 8 and n - 8 = 32.
  int values[] = {40, 2, 1, 1, 50, 0, 0, 0, 5, 12345, 1, 30};
  // Records count from 1, as the lines of the file do, hence the - 1.
  for (auto [record, value] : changes) values[record - 1] = value;
  std::string text;
  for (int value : values) {
    char record[16];
    // The width of 5 sets each number flush right in columns 1 to 5, the ones that are read. A
    // value of six characters would spill into column 6.
    std::snprintf(record, sizeof record, "%5d\n", value);
    text += record;
  }
  return text;
}

// `text` with an empty line in front of record `record`.
std::string with_blank_line_before(std::string text, int record) {
  std::size_t at = 0;
  // Each step moves to just after the next newline, the start of the following record. For record
  // 1 the loop does not run and the blank line goes to the front.
  for (int r = 1; r < record; ++r) at = text.find('\n', at) + 1;
  return text.insert(at, "\n");
}

struct StopCase {
  std::string label;
  std::string text;
  int status;
  std::string reason;  // after "<path>: "; empty for none
};

// Every record and split-point set-up as a run makes them, up to the stop;
// status 0 for a window length above n, the full sample alone.
RunStopped stop_of(const std::string& path) {
  InputFile file(path);
  std::string report_text;
  report::RecordWriter report = report::RecordWriter::memory(report_text);
  RunParameters p;
  InputWarnings warnings;
  try {
    read_parameters(file, report, p, warnings);
    // The full sample's split points are set up before the window length is read, so an n without
    // a split point stops the run before record 12 is looked at.
    set_up_split_points(report, p);
    if (!read_lengthwindow(file, report, p, warnings)) return {0, ""};
    set_window_split_points(report, p);
  } catch (const RunStopped& stopped) {
    return stopped;
  }
  // No case expects status -1, so a set-up that runs through where a stop is due fails its
  // comparison.
  return {-1, "no stop"};
}

TEST(ParameterStops, NameTheRecordItsLineAndTheRule) {
  const StopCase cases[] = {
      {"n_4001", records({{1, 4001}}), 1, "line 1: n must be at most 4000, not 4001"},
      {"numlag_negative", records({{3, -1}}), 1, "line 3: numlag must be 0 or more, not -1"},
      {"numcause_0", records({{4, 0}}), 1,
       "line 4: numcause must be 1 to numvarreadin (2 on line 2), not 0"},
      {"numcause_3", records({{4, 3}}), 1,
       "line 4: numcause must be 1 to numvarreadin (2 on line 2), not 3"},
      {"numsim_0", records({{5, 0}}), 1, "line 5: numsim must be at least 1, not 0"},
      {"iwild_2", records({{8, 2}}), 1, "line 8: iwild must be 0 or 1, not 2"},
      {"mindf_negative", records({{9, -1}}), 1, "line 9: mindf must be 0 or more, not -1"},
      {"iseed_0", records({{10, 0}}), 1, "line 10: iseed must be at least 1, not 0"},
      {"ilagdep_2", records({{11, 2}}), 1, "line 11: ilagdep must be 0 or 1, not 2"},
      {"numreg_40", records({{2, 39}}), 1,
       "line 2: numvarreadin + numlag must be at most 39, not 40 (numvarreadin 39, numlag 1 on "
       "line 3)"},
      {"nsplit_0", records({{1, 41}, {9, 18}}), 1,
       "line 1: n 41 leaves no split point: tau would run from 21 to 20 (numreg 3, mindf 18 on "
       "line 9); n must be at least 2 (numreg + mindf) = 42"},
      {"lengthwindow_0", records({{12, 0}}), 1, "line 12: lengthwindow must be at least 1, not 0"},
      {"window_nsplit_0", records({{12, 15}}), 1,
       "line 12: lengthwindow 15 leaves no split point in a window: tau would run from 8 to 7 "
       "(numreg 3, mindf 5 on line 9); lengthwindow must be at least 2 (numreg + mindf) = 16"},
      {"lengthwindow_above_n", records({{12, 41}}), 0, ""},
      {"blank_line_before_numcause", with_blank_line_before(records(), 4), 1,
       "line 4: numcause must be 1 to numvarreadin (2 on line 2), not 0"},
      {"blank_line_before_mindf", with_blank_line_before(records(), 9), 1,
       "line 11: ilagdep must be 0 or 1, not 12345"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = file_with(c.text);
    const RunStopped stopped = stop_of(path);
    EXPECT_EQ(stopped.status, c.status);
    // The path differs from case to case, so the table leaves it out and it is put in front here.
    // A case without a reason expects a fully empty text, without the path.
    EXPECT_EQ(stopped.reason, c.reason.empty() ? "" : path + ": " + c.reason);
  }
}

// Returns what has been written to f, which must still stand at the end of its text: the position
// gives the length. The rewind is also what C requires between writing to a stream and reading
// from it.
std::string written(std::FILE* f) {
  std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  return text;
}

struct SplitCase {
  std::int32_t n, numvarreadin, numlag, mindf;
  std::int32_t taumin, taumax, nsplit;
  std::string lines;
  bool stops;
};

// The lines the set-up writes and whether it stops the run; weights of a
// run that goes on are each 1/nsplit, bit for bit.
TEST(SetUpSplitPoints, WritesTheIntervalAndFillsTheWeights) {
  // The bounds are taumin = numvarreadin + numlag + mindf and taumax = n - taumin, with nsplit =
  // taumax - taumin + 1. For n 100 that is 4 + 2 + 10 = 16, 100 - 16 = 84 and 69 splits. At n 32
  // one split is left, at n 31 none, and at n 20 the count is -11. The last two still write the
  // interval and the count, but stop before the line on odd or even.
  const SplitCase cases[] = {
      {100, 4, 2, 10, 16, 84, 69,
       "   -->  tau is in interval [   16 ,    84] \r\n"
       "   -->  number of sample splits is    69\r\n"
       "           (number of splits is odd)\r\n",
       false},
      {101, 4, 2, 10, 16, 85, 70,
       "   -->  tau is in interval [   16 ,    85] \r\n"
       "   -->  number of sample splits is    70\r\n"
       "           (number of splits is even)\r\n",
       false},
      {32, 5, 1, 10, 16, 16, 1,
       "   -->  tau is in interval [   16 ,    16] \r\n"
       "   -->  number of sample splits is     1\r\n"
       "           (number of splits is odd)\r\n",
       false},
      {4000, 38, 1, 0, 39, 3961, 3923,
       "   -->  tau is in interval [   39 ,  3961] \r\n"
       "   -->  number of sample splits is  3923\r\n"
       "           (number of splits is odd)\r\n",
       false},
      {31, 4, 2, 10, 16, 15, 0,
       "   -->  tau is in interval [   16 ,    15] \r\n"
       "   -->  number of sample splits is     0\r\n",
       true},
      {20, 4, 2, 10, 16, 4, -11,
       "   -->  tau is in interval [   16 ,     4] \r\n"
       "   -->  number of sample splits is   -11\r\n",
       true},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    RunParameters p;
    p.n = c.n;
    p.numvarreadin = c.numvarreadin;
    p.numlag = c.numlag;
    p.mindf = c.mindf;
    std::FILE* f = std::tmpfile();
    report::RecordWriter report = report::RecordWriter::file(f);
    bool stopped = false;
    try {
      set_up_split_points(report, p);
    } catch (const RunStopped& s) {
      stopped = true;
      EXPECT_EQ(s.status, 1);
    }
    EXPECT_EQ(written(f), c.lines);
    std::fclose(f);
    EXPECT_EQ(stopped, c.stops);
    // These fields are checked after a stop as well: the set-up must fill them before it throws.
    EXPECT_EQ(p.numreg, c.numvarreadin + c.numlag);
    EXPECT_EQ(p.taumin, c.taumin);
    EXPECT_EQ(p.taumax, c.taumax);
    EXPECT_EQ(p.nsplit, c.nsplit);
    // A stopped run has no weights to compare, and 1/nsplit would divide by zero for nsplit 0.
    if (c.stops) continue;
    const float expected = 1.0f / static_cast<float>(c.nsplit);
    // The weights are indexed by tau itself, not by its distance from taumin, and both ends of the
    // interval are included.
    for (std::int32_t tau = c.taumin; tau <= c.taumax; ++tau) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(p.weight[tau]), std::bit_cast<std::uint32_t>(expected))
          << "weight of tau " << tau;
    }
  }
}

// The sum 39 + 1 = 40 is one above the limit of 39. The fields are set by hand, so the set-up's
// own check is reached without reading records. Its line is the whole report: the stop comes
// before the interval is written.
TEST(SetUpSplitPoints, FortyRegressorsStopWithTheMxlaglimLine) {
  RunParameters p;
  p.n = 200;
  p.numvarreadin = 39;
  p.numlag = 1;
  std::FILE* f = std::tmpfile();
  report::RecordWriter report = report::RecordWriter::file(f);
  try {
    set_up_split_points(report, p);
    ADD_FAILURE() << "40 regressors accepted";
  } catch (const RunStopped& s) {
    EXPECT_EQ(s.status, 1);
  }
  EXPECT_EQ(written(f), " need to increase dimension parameter mxlaglim\r\n");
  std::fclose(f);
}

}  // namespace
}  // namespace driver
