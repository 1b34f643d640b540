// The periods file: labels that need quoting read back as written; a bad file names its line.
#include "files/periods_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "report/output_file.h"

namespace files {
namespace {

// Sends label lists and raw text through files on disk and compares what write_periods and
// read_periods give: exact bytes, labels and whole error messages. The scratch directory is made
// on the first call, when mkdtemp fills in the six X's in place, and the tests of the process then
// share it. Each test therefore uses a file name of its own. If the directory cannot be made the
// process aborts, since no test could go on.
std::string temp_path(const std::string& name) {
  static const std::string dir = [] {
    std::string pattern = testing::TempDir() + "/periods_file_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir + "/" + name;
}

std::string contents(const std::string& path) {
  // Binary mode keeps a CR LF inside a label as two characters on platforms that would otherwise
  // translate line ends.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void put(const std::string& path, const std::string& text) {
  // The unnamed stream closes at the end of the statement, so the text is on disk before the next
  // read. Opening truncates, which lets one path serve a series of cases.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(PeriodsFile, LabelsReadBackAsWritten) {
  const std::string path = temp_path("round_trip.csv");
  const std::vector<std::string> labels = {"1932", "1933Q1", "", "a,b", "say \"x\"",
                                           "two\nlines", "cr\r\nlf", " padded ", "\xC3\xA9t\xC3\xA9"};
  write_periods(path, labels);
  // The bytes are checked as well as the round trip, because a writer and a reader sharing one
  // mistake would still agree. Commas, quotes and line ends bring quoting; blanks and UTF-8
  // letters do not.
  EXPECT_EQ(contents(path),
            "period,label\n1,1932\n2,1933Q1\n3,\n4,\"a,b\"\n5,\"say \"\"x\"\"\"\n6,\"two\nlines\"\n"
            "7,\"cr\r\nlf\"\n8, padded \n9,\xC3\xA9t\xC3\xA9\n");
  EXPECT_EQ(read_periods(path), labels);
  // Writing no labels over the nine earlier ones must leave no old row behind.
  write_periods(path, {});
  EXPECT_TRUE(read_periods(path).empty());
}

TEST(PeriodsFile, ReadsFilesSavedBySpreadsheets) {
  const std::string path = temp_path("spreadsheet.csv");
  // A byte-order mark, CR LF line ends, quotes that were not needed and a last line without its
  // end are accepted together.
  put(path, "\xEF\xBB\xBFperiod,label\r\n1,\"1932\"\r\n2,1933");
  EXPECT_EQ(read_periods(path), (std::vector<std::string>{"1932", "1933"}));
}

TEST(PeriodsFile, MalformedFileNamesTheLine) {
  const std::string path = temp_path("bad.csv");
  const std::string cases[][2] = {
      {"", "line 1: end of file before the header"},
      {"period;label\n", "line 1: not a periods file's header 'period,label'"},
      {"period,label\n1,a\n3,c\n", "line 3: period '3' where period 2 belongs"},
      {"period,label\n1,a\n\n", "line 3: 1 field, not 2 (period,label)"},
      {"period,label\n1,\"a\nb\"\n2,b,c\n", "line 4: 3 fields, not 2 (period,label)"},
      {"period,label\nfirst,a\n", "line 2: not a period number: 'first'"},
      {"period,label\n1,\"a\n", "line 2: a quoted label without its closing quote"},
      {"period,label\n1,\"a\"b\n", "line 2: text after a quoted label's closing quote"},
      {"period,label\n1,a\"b\n", "line 2: a quote inside an unquoted field"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    put(path, text);
    try {
      read_periods(path);
      ADD_FAILURE() << "no error";
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()), path + ": " + message);
    }
  }
}

TEST(PeriodsFile, FilesThatCannotBeOpenedOrWrittenAreNamed) {
  const std::string missing = temp_path("no_such_folder/periods.csv");
  EXPECT_THROW(
      {
        try {
          write_periods(missing, {"1932"});
        } catch (const report::OutputError& error) {
          EXPECT_EQ(std::string(error.what()), missing + ": cannot be written: No such file or directory");
          // Rethrown so that EXPECT_THROW still sees the exception and its type after the message
          // has been compared.
          throw;
        }
      },
      report::OutputError);
  EXPECT_THROW(
      {
        try {
          read_periods(missing);
        } catch (const InputError& error) {
          EXPECT_EQ(std::string(error.what()), missing + ": cannot be opened: No such file or directory");
          throw;
        }
      },
      InputError);
  // On Linux this device opens but refuses each write as if the disk were full. Where it cannot be
  // opened the check is skipped. The 100000 rows come to over 700 kB, more than a usual stream
  // buffer holds.
  if (std::FILE* full = std::fopen("/dev/full", "w")) {
    std::fclose(full);
    EXPECT_THROW(write_periods("/dev/full", std::vector<std::string>(100000, "1932")),
                 report::OutputError);
  }
}

}  // namespace
}  // namespace files
