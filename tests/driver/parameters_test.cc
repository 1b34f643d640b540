// Tests of the parameter records and the split-point set-up.
#include "driver/parameters.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace driver {
namespace {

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
  static int count = 0;
  const std::string path = temp_dir() + "/records_" + std::to_string(++count) + ".inp";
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

TEST(ReadParameterRecord, TakesTheIntegerOfColumnsOneToFive) {
  const RecordCase cases[] = {
      {"   12", 12},     {"12   ", 12},      {" 1 2 ", 12},     {"", 0},
      {"     ", 0},      {"12345678", 12345}, {"1 2 345", 123},  {"-9999", -9999},
      {"  +7 comment", 7}, {"-  5", -5},     {"99999", 99999},  {"    0", 0},
  };
  for (const RecordCase& c : cases) {
    InputFile file(file_with(std::string(c.record) + "\n"));
    EXPECT_EQ(read_parameter_record(file, "n"), c.value) << "record '" << c.record << "'";
  }
}

TEST(ReadParameterRecord, ReadsRecordsInOrderWithCrLfLikeLf) {
  for (const char* end : {"\n", "\r\n"}) {
    const std::string e = end;
    InputFile file(file_with("12" + e + e + "3" + e + "  -4 the rest" + e));
    EXPECT_EQ(read_parameter_record(file, "n"), 12);
    EXPECT_EQ(read_parameter_record(file, "numvarreadin"), 0);
    EXPECT_EQ(read_parameter_record(file, "numlag"), 3);
    EXPECT_EQ(read_parameter_record(file, "numcause"), -4);
    EXPECT_THROW(read_parameter_record(file, "numsim"), InputError) << "a record after the last";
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
    try {
      for (int i = 0; i < 3; ++i) read_parameter_record(file, "numlag");
      ADD_FAILURE() << "no error for '" << c.text << "'";
    } catch (const InputError& e) {
      const std::string message = e.what();
      const std::string where = path + ": line " + std::to_string(c.line) + ": ";
      EXPECT_EQ(message.substr(0, where.size()), where) << message;
      EXPECT_NE(message.find("numlag"), std::string::npos) << message;
    }
  }
}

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
    EXPECT_EQ(p.numreg, c.numvarreadin + c.numlag);
    EXPECT_EQ(p.taumin, c.taumin);
    EXPECT_EQ(p.taumax, c.taumax);
    EXPECT_EQ(p.nsplit, c.nsplit);
    if (c.stops) continue;
    const float expected = 1.0f / static_cast<float>(c.nsplit);
    for (std::int32_t tau = c.taumin; tau <= c.taumax; ++tau) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(p.weight[tau]), std::bit_cast<std::uint32_t>(expected))
          << "weight of tau " << tau;
    }
  }
}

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
