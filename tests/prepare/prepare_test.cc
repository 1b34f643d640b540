// The command from a series file to the written inputs: the columns, names
// and rows of the data file, the parameter records, the periods file, and one
// line naming the option, or the file, line and column, for each mistake.
#include "prepare/prepare.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/folder_lock.h"
#include "files/periods_file.h"

namespace prepare {
namespace {

namespace fs = std::filesystem;

// Twelve years of y, x and w; one x is written with an exponent, which the
// data file must keep as written.
const std::string kSeries =
    "t,y,x,w\n"
    "2001,0.5,10,0.1\n"
    "2002,1.25,11,0.2\n"
    "2003,2,12,0.3\n"
    "2004,3.75,1.3e1,0.4\n"
    "2005,4,14,0.5\n"
    "2006,5.5,15,0.6\n"
    "2007,6,16,0.7\n"
    "2008,7.25,17,0.8\n"
    "2009,8,18,0.9\n"
    "2010,9.5,19,1.0\n"
    "2011,10,20,1.1\n"
    "2012,11.75,21,1.2\n";

// `rows` years of y, x and w, enough for a data file of many kilobytes.
std::string long_series(int rows) {
  // The first row for r = 1 is "1001,1.25,1.5,1". The labels rise by one from 1001, so they pass
  // the check that periods run forward in time when a test gives --date t.
  std::string series = "t,y,x,w\n";
  for (int r = 1; r <= rows; ++r) {
    // The remainders by 17, 13 and 7 share no factor, so the three columns do not move together:
    // the same triple of values comes back after 17 * 13 * 7 = 1547 rows, not sooner.
    series += std::to_string(1000 + r) + "," + std::to_string(r % 17) + ".25," +
              std::to_string(r % 13) + ".5," + std::to_string(r % 7) + "\n";
  }
  return series;
}

// `rows` records of `columns` numbers each under `header`.
std::string numbered_series(const std::string& header, int columns, int rows) {
  // The header goes in as it stands and is not checked against `columns`; a caller must pass as
  // many names as numbers, or each record has a field count the command refuses.
  std::string series = header + "\n";
  for (int r = 1; r <= rows; ++r) {
    for (int j = 0; j < columns; ++j) {
      if (j > 0) series.push_back(',');
      // The whole part is a remainder by 11 and the part after the point is the column's position,
      // so the first record of three columns reads "3.1,4.2,5.3". The factors 3, 4, 5 make the
      // columns step through the remainders at different paces.
      series += std::to_string((r * (j + 3)) % 11);
      series.push_back('.');
      series += std::to_string(j + 1);
    }
    series.push_back('\n');
  }
  return series;
}

// The four files that each preparation writes. The options file and the lag selection table are
// left out because they appear just for --precision double and for lags chosen by a criterion;
// tests that look at those name them directly.
const char* const kOutputNames[] = {"quorvantelis.inp", "quorvantelis_data.csv",
                                    "quorvantelis_periods.csv", "quorvantelis_names.csv"};

// A file that is absent or cannot be opened gives an empty string, the same as an empty file, so a
// test that must tell the two apart has to check the folder as well.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// kSeries with line `line` (1: the header) replaced.
std::string with_line(int line, const std::string& text) {
  std::istringstream in(kSeries);
  std::string series;
  std::string current;
  for (int l = 1; std::getline(in, current); ++l) series += (l == line ? text : current) + "\n";
  return series;
}

// What one run left behind, whether the command ran inside the test process or as a program of its
// own: its exit status and all it said on each stream.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Gives each test a folder of its own holding the series file and, once the command has run, the
// output folder. A test writes a series, runs the command through prepare, run or run_program,
// then reads the outputs back through the helpers. The output folder is not made here, so tests
// can tell whether the command made it; one that needs it beforehand creates it.
class PrepareCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process number together keep tests apart when several processes run
    // at once. A process number can come round again, so whatever an earlier process left under
    // the same name is cleared first.
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() /
           ("quorvantelis-prepare-" + test + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    series_ = (dir_ / "series.csv").string();
    out_ = (dir_ / "out").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the command opens it. An earlier series is replaced, which lets a loop call this once per
  // case.
  void write_series(const std::string& text) const { std::ofstream(series_) << text; }

  // {series} and {out} in an argument stand for the series file and the
  // output folder.
  std::string expanded(std::string text) const {
    // Each search starts again from the beginning of the text, so it ends because neither path
    // contains a mark. Text around a mark stays: "{series}x" becomes the path of a file that does
    // not exist, which one case relies on.
    for (const auto& [mark, value] : {std::pair{"{series}", series_}, std::pair{"{out}", out_}}) {
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
        text.replace(at, std::string(mark).size(), value);
      }
    }
    return text;
  }

  // Calls the command inside the test process, with its two streams caught in memory. The caller
  // gives every argument but the program's name, so this also serves the cases with no series file
  // or with just --help.
  Outcome run(const std::vector<std::string>& args) const {
    std::vector<std::string> words = {"quorvantelis-prepare"};
    for (const std::string& arg : args) words.push_back(expanded(arg));
    // The pointers reach into `words`, so they are taken in a second loop, once it is complete:
    // growing the vector could move the strings and leave earlier pointers dangling.
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    char* out = nullptr;
    char* err = nullptr;
    std::size_t out_size = 0;
    std::size_t err_size = 0;
    // A memory stream sets its buffer and size when it is flushed or closed, so both streams are
    // closed before the strings are built. The buffers then belong to the caller and are freed
    // after the copy.
    std::FILE* out_stream = open_memstream(&out, &out_size);
    std::FILE* err_stream = open_memstream(&err, &err_size);
    const int status = run_command(static_cast<int>(argv.size()), argv.data(), out_stream, err_stream);
    std::fclose(out_stream);
    std::fclose(err_stream);
    Outcome outcome{status, std::string(out, out_size), std::string(err, err_size)};
    std::free(out);
    std::free(err);
    return outcome;
  }

  // Runs on the series file into the output folder.
  Outcome prepare(std::vector<std::string> args) const {
    // The series file and the folder go in front of the caller's options. As an option given twice
    // is an error, callers must not pass --out again.
    args.insert(args.begin(), {"{series}", "--out", "{out}"});
    return run(args);
  }

  // An output that was not written reads as empty, as in contents.
  std::string output(const char* name) const { return contents(fs::path(out_) / name); }

  // The first element is the header with the quoted names and the rest are the rows, so a sample
  // of n periods gives n + 1 lines. The vector is empty if there is no data file, so check its
  // size before indexing.
  std::vector<std::string> data_lines() const {
    std::istringstream in(output("quorvantelis_data.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The value of each parameter record, from its first five columns.
  std::vector<int> records() const {
    // The records stand in a fixed order and the tests pick them by position: 0 to 3 are n,
    // numvarreadin, numlag and numcause. Leading blanks are skipped by std::stoi, which throws on
    // a record with no number, failing the test.
    std::istringstream in(output("quorvantelis.inp"));
    std::vector<int> values;
    for (std::string line; std::getline(in, line);) values.push_back(std::stoi(line.substr(0, 5)));
    return values;
  }

  // An output folder that was created but left empty passes too. HelpAndVersionTouchNoFile needs
  // the stricter rule and asks for no folder at all.
  bool wrote_nothing() const { return !fs::exists(out_) || fs::is_empty(out_); }

  // What the output folder holds, by name: a file's contents, a link's
  // target, or that it is a folder; empty when there is no output folder.
  std::map<std::string, std::string> folder_contents() const {
    // Tests take this map before and after a run and compare the two, which shows a changed, lost
    // or added file in one check, including a temporary file left beside the outputs.
    std::map<std::string, std::string> found;
    if (!fs::exists(out_)) return found;
    for (const fs::directory_entry& entry : fs::directory_iterator(out_)) {
      const std::string name = entry.path().filename().string();
      // Links are asked about first because is_directory follows them: a link to a folder would
      // otherwise be taken for the folder itself, and a dangling one would be read as an empty
      // file.
      if (entry.is_symlink()) {
        found[name] = "link to " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_directory()) {
        found[name] = "a folder";
      } else {
        found[name] = contents(entry.path());
      }
    }
    return found;
  }

  // Runs the program itself, after the shell commands `limits`, on the series
  // file into the output folder.
  Outcome run_program(const std::string& limits, const std::vector<std::string>& args) const {
    // The limits are set in a subshell, so they bind the program and not the test process, and
    // exec puts the program in that subshell's place, so its status is the one handed back.
    // `limits` must hold a command, as an empty one before the semicolon is a syntax error in the
    // shell.
    std::string command = "cd '" + dir_.string() + "' && (" + limits +
                          "; exec '" QUORVANTELIS_PREPARE_EXE "' '" + series_ + "' --out '" +
                          out_ + "'";
    // Arguments go between single quotes and so must not contain one. Marks such as {out} are not
    // expanded here, unlike in run.
    for (const std::string& arg : args) command += " '" + arg + "'";
    // The two captured streams go to files in dir_, beside the output folder and not in it, so
    // folder_contents does not see them.
    command += " >stdout 2>stderr)";
    // std::system returns a wait status, not an exit code. The -1 stands for a shell that did not
    // exit normally, which no expected status equals.
    const int status = std::system(command.c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(dir_ / "stdout"),
                   contents(dir_ / "stderr")};
  }

  // The root of everything a test writes; TearDown removes it whole, so series_ and out_ lie below
  // it.
  fs::path dir_;
  std::string series_;
  std::string out_;
};

// Each case gives a series and options and checks the same sample three ways: the rows of the data
// file, the counts in the parameter records and the labels in the periods file. The three must
// agree on n, as a run reads them side by side.
TEST_F(PrepareCommand, BuildsTheColumnsAndRowsAsked) {
  struct Case {
    const char* what;
    std::string series;
    std::vector<std::string> args;
    const char* names;
    const char* first_row;
    const char* last_row;
    // The data columns are the dependent, then its numlag lags, then numvarreadin others, of which
    // the last numcause are the tested lags. For "y","y_1","w","x_1","x_2" that is numlag 1,
    // numvarreadin 3 (w, x_1, x_2) and numcause 2.
    std::vector<int> counts;  // n, numvarreadin, numlag, numcause
    const char* first_label;
    const char* last_label;
  };
  // The design most cases share. The command refuses an option given twice, so a case that needs
  // other values for one of these, such as --lags 0, spells out its whole list instead of adding
  // to this one.
  const std::vector<std::string> y_on_x = {"--dependent", "y", "--cause", "x", "--lags", "1",
                                           "--mindf", "0"};
  auto args = [&](std::vector<std::string> more) {
    more.insert(more.begin(), y_on_x.begin(), y_on_x.end());
    return more;
  };
  // The sample starts where the longest lag is first available. Twelve years with one lag give 11
  // periods from 2002; with --cause-lags 2 and --augment 1 the third lag of w is needed, so 9
  // periods remain from 2004. In the case with missing ends, y starts in 2002 and its lag puts the
  // first period at 2003, while x ends in 2010 and still serves 2011 as x_1.
  const Case cases[] = {
      {"a lag of each and the constant", kSeries, args({"--date", "t"}),
       R"("y","y_1","const","x_1")", "1.25,0.5,1,10", "11.75,10,1,20", {11, 2, 1, 1}, "2002",
       "2012"},
      {"more cause lags, --exog, --no-constant", kSeries,
       args({"--cause-lags", "2", "--exog", "w", "--no-constant", "--date", "t"}),
       R"("y","y_1","w","x_1","x_2")", "2,1.25,0.3,11,10", "11.75,10,1.2,20,19", {10, 3, 1, 2},
       "2003", "2012"},
      {"two causing series, each lagged in turn",
       kSeries,
       {"--dependent", "y", "--cause", "x,w", "--lags", "1", "--cause-lags", "2", "--no-constant",
        "--mindf", "0", "--date", "t"},
       R"("y","y_1","x_1","x_2","w_1","w_2")", "2,1.25,11,10,0.2,0.1", "11.75,10,20,19,1.1,1.0",
       {10, 4, 1, 4}, "2003", "2012"},
      {"--from and --to, the lags reaching before --from", kSeries,
       args({"--no-constant", "--date", "t", "--from", "2005", "--to", "2010"}),
       R"("y","y_1","x_1")", "4,3.75,1.3e1", "9.5,8,18", {6, 1, 1, 1}, "2005", "2010"},
      {"missing values at either end shorten the sample",
       "t,y,x,w\n2001,NaN,10,n/a\n2002,1.25,11,\n2003,2,12,\n2004,3.75,13,\n2005,4,14,\n"
       "2006,5.5,15,\n2007,6,16,\n2008,7.25,17,\n2009,8,18,\n2010,9.5,19,\n2011,10,,\n"
       "2012,.,NA,\n",
       args({"--date", "t"}), R"("y","y_1","const","x_1")", "2,1.25,1,11", "10,9.5,1,19",
       {9, 2, 1, 1}, "2003", "2011"},
      {"labels outside the sample may repeat", kSeries + ",,,\n,NA,NA,NA\n", args({"--date", "t"}),
       R"("y","y_1","const","x_1")", "1.25,0.5,1,10", "11.75,10,1,20", {11, 2, 1, 1}, "2002",
       "2012"},
      {"columns the run does not use may share a name", with_line(1, "w,y,x,w"), args({}),
       R"("y","y_1","const","x_1")", "1.25,0.5,1,10", "11.75,10,1,20", {11, 2, 1, 1}, "2", "12"},
      {"--augment: a lag more of each, the cause's kept before its tested lags", kSeries,
       args({"--augment", "1", "--date", "t"}), R"("y","y_1","y_2","const","x_2","x_1")",
       "2,1.25,0.5,1,10,11", "11.75,10,9.5,1,19,20", {10, 3, 2, 1}, "2003", "2012"},
      {"--augment after the causing series' own lags, none of the dependent's", kSeries,
       {"--dependent", "y", "--cause", "w", "--lags", "0", "--cause-lags", "2", "--augment", "1",
        "--no-constant", "--mindf", "0", "--date", "t"},
       R"("y","y_1","w_3","w_1","w_2")", "3.75,2,0.1,0.3,0.2", "11.75,10,0.9,1.1,1.0",
       {9, 3, 1, 2}, "2004", "2012"},
      {"row numbers without --date, quoted values, long names cut",
       "lnchicken,eggproduction\n1,5\n2,6\n3,7\n\" 4 \",\"8\"\n5,9\n6,10\n",
       {"--dependent", "lnchicken", "--cause", "eggproduction", "--lags", "1", "--no-constant",
        "--mindf", "0", "--from", "3"},
       R"("lnchicke","lnchic_1","eggpro_1")", "3,2,6", "6,5,9", {4, 1, 1, 1}, "3", "6"},
  };
  for (const Case& c : cases) {
    write_series(c.series);
    std::vector<std::string> case_args = c.args;
    // The cases share one output folder, so from the second on the files of the one before are in
    // the way.
    case_args.push_back("--force");
    const Outcome outcome = prepare(case_args);
    // This stops the test rather than going on, since the checks below index into files that a
    // failed run would not have written. The size checks further down are fatal for the same
    // reason.
    ASSERT_EQ(outcome.status, 0) << c.what << ": " << outcome.err;
    EXPECT_EQ(outcome.err, "") << c.what;
    const std::vector<std::string> lines = data_lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.counts[0]) + 1) << c.what;
    EXPECT_EQ(lines.front(), c.names) << c.what;
    EXPECT_EQ(lines[1], c.first_row) << c.what;
    EXPECT_EQ(lines.back(), c.last_row) << c.what;
    const std::vector<int> values = records();
    // The parameter file has twelve records whatever the design; the first four are the ones that
    // depend on it here, and the next test checks the rest.
    ASSERT_EQ(values.size(), 12u) << c.what;
    EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 4), c.counts) << c.what;
    // The labels are read back through the reader in files, so writer and reader are held to the
    // same format.
    const std::vector<std::string> labels =
        files::read_periods((fs::path(out_) / files::kPeriodsFileName).string());
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(c.counts[0])) << c.what;
    EXPECT_EQ(labels.front(), c.first_label) << c.what;
    EXPECT_EQ(labels.back(), c.last_label) << c.what;
  }
}

TEST_F(PrepareCommand, WritesTheDefaultsAndTellsWhatItWrote) {
  write_series(kSeries);
  // The split points run from k + mindf to n - k - mindf: with n 11, k 3 and mindf 0 that is 3 to
  // 8. In a window of 8 periods the same rule gives 3 to 8 - 3 = 5.
  const Outcome outcome =
      prepare({"--dependent", "y", "--cause", "x", "--lags", "1", "--date", "t", "--mindf", "0",
               "--window", "8"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, expanded("wrote {out}/quorvantelis.inp, {out}/quorvantelis_data.csv and "
                                  "{out}/quorvantelis_periods.csv: periods 2002 to 2012, n 11, "
                                  "k 3, mindf 0, tau 3 to 8; windows of 8: tau 3 to 5\n"));
  // Named constants stand where an option was not given, so a change of a default does not break
  // the test, while a change in the order of the records does. The closing 8 is the --window
  // value.
  const std::vector<int> expected = {11, 2, 1, 1, kDefaultNumsim, 0, 5, 0, 0, kDefaultSeed, 1, 8};
  EXPECT_EQ(records(), expected);
  // The constant comes from no column, so its two other fields are empty; a series in its own
  // period has lag 0.
  EXPECT_EQ(output("quorvantelis_names.csv"),
            "name,column,lag\ny,y,0\ny_1,y,1\nconst,,\nx_1,x,1\n");
}

// Names that would read alike in 8 characters are shortened further, the
// names file tells which series and lag each stands for, and the console
// lists them after the usual line.
TEST_F(PrepareCommand, KeepsNamesApartAndListsThem) {
  // Cut to make room for the suffix, both lags would read "dlreal_1". Dropping the vowels after
  // the first letter gives dlrlgdp and dlrlcns, hence dlrlgd_1 and dlrlcn_1. The dependent itself
  // keeps the plain cut dlrealgd, since nothing else reads like it.
  write_series(numbered_series("dlrealgdp,dlrealcons", 2, 12));
  const Outcome outcome = prepare({"--dependent", "dlrealgdp", "--cause", "dlrealcons", "--lags",
                                   "1", "--mindf", "0"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out,
            expanded("wrote {out}/quorvantelis.inp, {out}/quorvantelis_data.csv and "
                     "{out}/quorvantelis_periods.csv: periods 2 to 12, n 11, k 3, mindf 0, tau 3 "
                     "to 8\n"
                     "names in the data file, some shortened further to keep them apart (also in "
                     "{out}/quorvantelis_names.csv):\n"
                     "  dlrealgd  column 'dlrealgdp'\n"
                     "  dlrlgd_1  lag 1 of 'dlrealgdp'\n"
                     "  const     the constant\n"
                     "  dlrlcn_1  lag 1 of 'dlrealcons'\n"));
  EXPECT_EQ(data_lines().front(), R"("dlrealgd","dlrlgd_1","const","dlrlcn_1")");
  EXPECT_EQ(output("quorvantelis_names.csv"),
            "name,column,lag\ndlrealgd,dlrealgdp,0\ndlrlgd_1,dlrealgdp,1\nconst,,\n"
            "dlrlcn_1,dlrealcons,1\n");
}

// What once stopped the command as a collision of names now runs: only the
// names that read alike change, and the names file quotes what needs it.
TEST_F(PrepareCommand, NoCollisionOfNamesStopsTheCommand) {
  struct Case {
    std::string header;
    std::vector<std::string> args;
    const char* names;
    const char* names_file;
  };
  // The expected names show two steps. Without its later vowels abcdefghi becomes abcdfgh and
  // abcdefghj becomes abcdfghj, which is enough to tell the two apart in their own period. As lags
  // both would still be abcdfg_1, so the second takes a digit in place of its last letter:
  // abcdf1_1. A column called const gives way to the constant and becomes cnst.
  const Case cases[] = {
      {"abcdefghi,abcdefghj,c", {"--dependent", "abcdefghi", "--cause", "abcdefghj", "--lags", "1"},
       R"("abcdefgh","abcdfg_1","const","abcdf1_1")",
       "name,column,lag\nabcdefgh,abcdefghi,0\nabcdfg_1,abcdefghi,1\nconst,,\n"
       "abcdf1_1,abcdefghj,1\n"},
      {"abcdefghi,abcdefghj,c",
       {"--dependent", "abcdefghi", "--exog", "abcdefghj", "--cause", "c", "--lags", "0",
        "--cause-lags", "1"},
       R"("abcdfgh","const","abcdfghj","c_1")",
       "name,column,lag\nabcdfgh,abcdefghi,0\nconst,,\nabcdfghj,abcdefghj,0\nc_1,c,1\n"},
      {"y,const,x", {"--dependent", "y", "--exog", "const", "--cause", "x", "--lags", "1"},
       R"("y","y_1","const","cnst","x_1")",
       "name,column,lag\ny,y,0\ny_1,y,1\nconst,,\ncnst,const,0\nx_1,x,1\n"},
      {R"("real gdp, us","real gdp ""uk""",c)",
       {"--dependent", "real gdp, us", "--cause", "real gdp \"uk\"", "--lags", "1",
        "--no-constant"},
       R"("real gdp","rl gdp_1","rl gd1_1")",
       "name,column,lag\nreal gdp,\"real gdp, us\",0\nrl gdp_1,\"real gdp, us\",1\n"
       "rl gd1_1,\"real gdp \"\"uk\"\"\",1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    // Each header names three columns, as asked for here; in the last one the commas inside quotes
    // belong to the names. No case gives --mindf, so the default applies, and 40 rows leave a
    // split point under it.
    write_series(numbered_series(c.header, 3, 40));
    std::vector<std::string> args = c.args;
    args.push_back("--force");
    const Outcome outcome = prepare(args);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(data_lines().front(), c.names);
    EXPECT_EQ(output("quorvantelis_names.csv"), c.names_file);
  }
}

// Without --date a column named as the periods usually are is pointed out,
// and the run goes on; not when --date is given or the design uses it.
TEST_F(PrepareCommand, WarnsOfAColumnThatLooksLikeTheDates) {
  struct Case {
    const char* header;
    std::vector<std::string> args;
    std::string err;
  };
  // The warning is put together from parts because the column's name stands in it twice, quoted
  // and then as the value to give to --date, both times spelled as in the header.
  const std::string warning = "quorvantelis-prepare: warning: column ";
  const std::string advice = " looks like the periods' labels, which are row numbers without "
                             "--date: give --date ";
  // Upper and lower case do not matter, nor does the column's place: Year comes first and DAY
  // last. A --date naming another column silences the warning too, as the periods then have
  // labels.
  const Case cases[] = {
      {"Year,y,x,w", {}, warning + "'Year'" + advice + "Year to label the periods by it\n"},
      {"t,y,x,DAY", {}, warning + "'DAY'" + advice + "DAY to label the periods by it\n"},
      {"t,y,x,DAY", {"--date", "t"}, ""},
      {"Year,y,x,w", {"--date", "Year"}, ""},
      {"t,y,x,period", {"--exog", "period"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // Just the header changes, so the values and with them n stay the same in all cases.
    write_series(with_line(1, c.header));
    std::vector<std::string> args = {"--dependent", "y", "--cause", "x", "--lags", "1",
                                     "--mindf", "0", "--force"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = prepare(args);
    EXPECT_EQ(outcome.status, 0);
    // The whole error stream is compared, so the silent cases must print nothing at all and the
    // others a single line.
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_TRUE(outcome.out.starts_with(expanded("wrote {out}/quorvantelis.inp"))) << outcome.out;
    // Twelve rows less one lag: the warning leaves the sample as it was.
    EXPECT_EQ(records()[0], 11);
  }
}

TEST_F(PrepareCommand, PeriodsFileKeepsEachLabelWhole) {
  // The labels hold commas and doubled quotes, which a reader splitting at commas would break.
  // Five rows are as few as this design allows: one goes to the lag, and n 4 with k 2 and mindf 0
  // leaves the single split point 2.
  write_series("date,y,x\n\"Jan, 01\",1,5\n\"Feb \"\"01\"\"\",2,6\n\"Mar, 01\",3,7\n"
               "\"Apr, 01\",4,8\n\"May, 01\",5,9\n");
  const Outcome outcome = prepare({"--dependent", "y", "--cause", "x", "--lags", "1",
                                   "--no-constant", "--mindf", "0", "--date", "date"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // "Jan, 01" is absent because its row serves only as the lag of the next, and the doubled quotes
  // come back as single ones.
  const std::vector<std::string> expected = {"Feb \"01\"", "Mar, 01", "Apr, 01", "May, 01"};
  EXPECT_EQ(files::read_periods((fs::path(out_) / files::kPeriodsFileName).string()), expected);
}

// Each case breaks one thing and gives the complete message expected for it. All end in status 2,
// which this command uses for a request it cannot accept; a file that cannot be written gives 3 in
// the tests further down.
TEST_F(PrepareCommand, EachMistakeIsOneLineAndWritesNothing) {
  struct Case {
    std::string series;
    std::vector<std::string> args;
    std::string message;
  };
  // Unlike in the earlier tests the series file is part of the list, because one case has to leave
  // it out.
  const std::vector<std::string> base = {"{series}", "--dependent", "y", "--cause", "x",
                                         "--lags", "1", "--date", "t", "--mindf", "0"};
  auto args = [&](std::vector<std::string> more) {
    more.insert(more.begin(), base.begin(), base.end());
    return more;
  };
  // For series whose period column is called d. The list is written out because --date cannot be
  // given a second time after `base`.
  auto dated = [&](std::vector<std::string> more) {
    more.insert(more.begin(), {"{series}", "--dependent", "y", "--cause", "x", "--lags", "1",
                               "--date", "d", "--mindf", "0"});
    return more;
  };
  // Closes messages about how the options are written. Messages that depend on what the series
  // holds end without it, as the help would not explain them.
  const std::string see_help = " (see quorvantelis-prepare --help)";
  // Some limits can be checked by hand. With --from 2005 the lag still reads 2004, so a gap there
  // counts as inside the sample. A window needs 2 * (3 + 0) = 6 periods, so 5 is refused. With
  // --max-lags 5, 12 - 5 = 7 periods face 1 + 5 + 5 = 11 coefficients. A record with a newline
  // inside quotes is reported by the line it starts on, and control characters are printed as
  // escapes so that the message stays on one line.
  const Case cases[] = {
      {with_line(7, "2006,NA,15,0.6"), args({}),
       "{series}: line 7: column 'y': a missing value inside the sample (2002 to 2012, with its lags; "
       "--missing omit leaves such periods out)"},
      {with_line(5, "2004,,1.3e1,0.4"), args({"--from", "2005"}),
       "{series}: line 5: column 'y': a missing value inside the sample (2005 to 2012, with its lags; "
       "--missing omit leaves such periods out)"},
      {with_line(9, "2008,7.25,.,0.8"), args({}),
       "{series}: line 9: column 'x': a missing value inside the sample (2002 to 2012, with its lags; "
       "--missing omit leaves such periods out)"},
      {with_line(6, "2005,4,abc,0.5"), args({}), "{series}: line 6: column 'x': 'abc' is not a number"},
      {with_line(6, "2005,4,1e999,0.5"), args({}),
       "{series}: line 6: column 'x': '1e999' is not a number (outside the double-precision range)"},
      {with_line(6, "2005,4,14"), args({}), "{series}: line 6: 3 fields where the header has 4"},
      {kSeries, {"{series}", "--dependent", "y", "--cause", "z", "--lags", "1"},
       "--cause: no column 'z' in {series}, which has t, y, x, w"},
      {kSeries, {"{series}", "--dependent", "y", "--cause", "x", "--lags", "1", "--date", "year"},
       "--date: no column 'year' in {series}, which has t, y, x, w"},
      {with_line(1, "t,y,\"x\ny\",w"),
       {"{series}", "--dependent", "y", "--cause", "x\ny", "--lags", "1"},
       "{series}: line 1: field 3: the column name 'x\\ny' holds a control character, which no "
       "name in the data file may hold: rename the column"},
      {with_line(1, "t,y,x\tz,w"),
       {"{series}", "--dependent", "y", "--cause", "x\tz", "--lags", "1"},
       "{series}: line 1: field 3: the column name 'x\\tz' holds a control character, which no "
       "name in the data file may hold: rename the column"},
      {with_line(1, "t,y\x7f,x,w"),
       {"{series}", "--dependent", "y\x7f", "--cause", "x", "--lags", "1"},
       "{series}: line 1: field 2: the column name 'y\\x7F' holds a control character, which no "
       "name in the data file may hold: rename the column"},
      {with_line(1, "t,y,\"a\nb\",w"),
       {"{series}", "--dependent", "y", "--cause", "z", "--lags", "1"},
       "--cause: no column 'z' in {series}, which has t, y, a\\nb, w"},
      {with_line(6, "2005,\"4\n5\",14,0.5"), args({}),
       "{series}: line 6: column 'y': '4\\n5' is not a number"},
      {with_line(1, "t,y,x,x"), args({}),
       "--cause: columns 3 and 4 of {series} are both named 'x'"},
      {with_line(1, "t,y,x, t "), args({}),
       "--date: columns 1 and 4 of {series} are both named 't'"},
      {with_line(8, "2006,7.25,17,0.8"), args({}),
       "{series}: line 8: column 't': period '2006' again (first on line 7)"},
      {with_line(8, "2003.5,7.25,17,0.8"), args({}),
       "{series}: line 8: column 't': period '2003.5' does not come after '2006' (line 7): the "
       "periods must run forward in time"},
      {"d,y,x\n2020-01-31,1,5\n2020-02-29,2,6\n2020-04-30,3,7\n2020-03-31,4,8\n2020-05-31,5,9\n"
       "2020-06-30,6,1\n2020-07-31,7,2\n2020-08-31,8,3\n",
       dated({}),
       "{series}: line 5: column 'd': period '2020-03-31' does not come after '2020-04-30' "
       "(line 4): the periods must run forward in time"},
      {"d,y,x\n2020-01,1,5\n2020-02,2,6\n2020-03,3,7\n2020-03,4,8\n2020-05,5,9\n2020-06,6,1\n"
       "2020-07,7,2\n2020-08,8,3\n",
       dated({}), "{series}: line 5: column 'd': period '2020-03' again (first on line 4)"},
      {"d,y,x\n1999-09,1,5\n1999-10,2,6\n1999-11,3,7\n1999-12,4,8\n1999-08,5,9\n2000-01,6,1\n"
       "2000-02,7,2\n2000-03,8,3\n",
       dated({"--from", "1999-11"}),
       "{series}: line 6: column 'd': period '1999-08' does not come after '1999-12' (line 5): the "
       "periods must run forward in time"},
      {kSeries, {"{series}", "--dependent", "y", "--cause", "w,y", "--lags", "1"},
       "column 'y' is given to both --dependent and --cause"},
      {kSeries, args({"--from", "1999"}),
       "--from: no period '1999' in {series}, whose periods run from '2001' to '2012'"},
      {kSeries, args({"--from", "2001"}),
       "--from '2001' leaves no room for 1 lag before it in {series} (the earliest --from is '2002')"},
      {kSeries, args({"--from", "2008", "--to", "2005"}), "--from '2008' comes after --to '2005'"},
      {kSeries, args({"--window", "5"}),
       "--window 5 leaves no split point in a window: it must be at least 2 (numreg + mindf) = 6 "
       "(numreg 3, mindf 0)"},
      {kSeries, args({"--lags", "2"}), "--lags is given twice" + see_help},
      {kSeries, {"{series}", "--dependent", "y", "--cause", "x", "--lags", "x"},
       "--lags takes a whole number from 0 to 39, not 'x'" + see_help},
      {kSeries, args({"--numsim", "0"}), "--numsim takes a whole number from 1 to 99999, not '0'" + see_help},
      {kSeries, args({"--seed=100000"}),
       "--seed takes a whole number from 1 to 99999, not '100000'" + see_help},
      {kSeries, args({"--lag", "1"}), "unknown option '--lag'" + see_help},
      {kSeries, args({"--force=yes"}), "--force takes no value" + see_help},
      {kSeries, args({"--precision", "quad"}),
       "--precision takes single or double, not 'quad'" + see_help},
      {kSeries, args({"--precision=Double"}),
       "--precision takes single or double, not 'Double'" + see_help},
      {kSeries, args({"--precision"}), "--precision needs a value" + see_help},
      {kSeries, args({"--window"}), "--window needs a value" + see_help},
      {kSeries, {"{series}", "--dependent", "y", "--lags", "1"}, "--cause is required" + see_help},
      {kSeries, {"--dependent", "y", "--cause", "x", "--lags", "1"}, "no series file given" + see_help},
      {kSeries, {"{series}", "--dependent", "y", "--cause", "x", "--lags", "0"},
       "--lags 0 needs --cause-lags 1 or more: the causing series need a lag" + see_help},
      {kSeries, {"{series}", "--dependent", "y", "--cause", "x", "--lags", "aic"},
       "--lags aic needs --max-lags M, the largest order it compares" + see_help},
      {kSeries, args({"--max-lags", "2"}),
       "--max-lags needs --lags aic, bic or hq to choose the order by" + see_help},
      {kSeries, {"{series}", "--dependent", "y", "--cause", "x", "--lags", "AIC"},
       "--lags takes a whole number from 0 to 39, not 'AIC'" + see_help},
      {kSeries, args({"--augment", "0"}),
       "--augment takes a whole number from 1 to 39, not '0'" + see_help},
      {kSeries, {"{series}", "--dependent", "y", "--cause", "x", "--lags", "hq", "--max-lags", "0"},
       "--max-lags takes a whole number from 1 to 39, not '0'" + see_help},
      {kSeries, {"{series}", "--dependent", "y", "--cause", "x", "--lags", "bic", "--max-lags", "5"},
       "--max-lags 5 leaves 7 periods for 11 coefficients: lower it"},
      {kSeries,
       {"{series}", "--dependent", "y", "--cause", "x", "--lags", "bic", "--max-lags", "3",
        "--date", "t", "--from", "2003"},
       "--from '2003' leaves no room for 3 lags before it in {series} (the earliest --from is "
       "'2004')"},
      {kSeries, {"{series}", "--dependent", "y", "--cause", ",x", "--lags", "1"},
       "--cause has an empty name in ',x'" + see_help},
      {kSeries, {"{series}x", "--dependent", "y", "--cause", "x", "--lags", "1"},
       "{series}x: cannot be opened: No such file or directory"},
  };
  for (const Case& c : cases) {
    write_series(c.series);
    std::vector<std::string> case_args = c.args;
    // The output folder is put first, ahead of the series file, so these cases also show that
    // options may come before it. The helper prepare is not used because it would supply the
    // series file itself.
    case_args.insert(case_args.begin(), {"--out", "{out}"});
    const Outcome outcome = run(case_args);
    EXPECT_EQ(outcome.status, 2) << c.message;
    // Comparing the whole stream proves there is one line and no second message following from the
    // same mistake.
    EXPECT_EQ(outcome.err, "quorvantelis-prepare: " + expanded(c.message) + "\n");
    EXPECT_EQ(outcome.out, "") << c.message;
    // The folder is not cleared between cases, so a case that wrote something also makes those
    // after it fail; the first failure is the one to look at.
    EXPECT_TRUE(wrote_nothing()) << c.message;
  }
}

// Each criterion picks the order whose value in the table is smallest, and
// the preparation is then that of --lags with the order chosen, on its own
// full sample; the table is on the console and in its file, which goes
// again when a later preparation chooses no lags.
TEST_F(PrepareCommand, ChosenLagsPrepareAsThatNumberOfLagsWould) {
  // With 80 rows and at most 6 lags, each order is fitted on the same 80 - 6 = 74 periods.
  // Criteria computed on samples of different lengths could not be compared.
  write_series(long_series(80));
  const std::vector<std::string> design = {"--dependent", "y", "--cause", "x,w", "--date", "t",
                                           "--force"};
  for (const char* criterion : {"aic", "bic", "hq"}) {
    std::vector<std::string> chosen_args = design;
    chosen_args.insert(chosen_args.end(), {"--lags", criterion, "--max-lags", "6"});
    const Outcome chosen = prepare(chosen_args);
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.err, "");
    std::istringstream table(output("quorvantelis_lag_selection.csv"));
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line, "lags,T,k,ssr,aic,bic,hq,chosen");
    // Places in the header checked just above: aic is field 4, bic 5 and hq 6, counting from 0.
    const int column = std::string(criterion) == "aic" ? 4 : std::string(criterion) == "bic" ? 5 : 6;
    int order = 0;
    int marked = 0;
    int rows = 0;
    double best = 0;
    for (; std::getline(table, line); ++rows) {
      std::vector<std::string> fields;
      std::istringstream row(line);
      for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
      ASSERT_EQ(fields.size(), 8u) << line;
      EXPECT_EQ(fields[0], std::to_string(rows + 1));
      EXPECT_EQ(fields[1], "74") << "every order on the periods of the largest";
      // One constant and, for each lag, one coefficient for y, x and w: order 2 has 1 + 3 * 2 = 7.
      EXPECT_EQ(std::stoi(fields[2]), 1 + 3 * (rows + 1));
      const double value = std::stod(fields[column]);
      // The smallest value is worked out again from the printed table and not taken from the
      // chosen mark. The comparison is strict, so on a tie the lower order is expected.
      if (rows == 0 || value < best) {
        best = value;
        order = rows + 1;
      }
      if (fields[7] == "1") marked = rows + 1;
    }
    EXPECT_EQ(rows, 6);
    // Both are still 0 if the table had no rows, which is why the row count is checked before.
    EXPECT_EQ(marked, order) << criterion;
    EXPECT_NE(chosen.out.find("chosen: " + std::to_string(order) +
                              (order == 1 ? " lag by " : " lags by ") + criterion),
              std::string::npos)
        << chosen.out;
    std::map<std::string, std::string> files = folder_contents();
    // The table is the one file that --lags with a number does not write, so it is taken out
    // before the comparison; the returned 1 proves it was there.
    EXPECT_EQ(files.erase("quorvantelis_lag_selection.csv"), 1u);

    std::vector<std::string> number_args = design;
    number_args.insert(number_args.end(), {"--lags", std::to_string(order)});
    // Runs over the files of the chosen preparation. The equality below therefore also shows that
    // the old table was removed, and that the data file starts from the order's own first period:
    // order 1 has 79 periods, not the 74 of the table.
    const Outcome number = prepare(number_args);
    ASSERT_EQ(number.status, 0) << number.err;
    EXPECT_EQ(folder_contents(), files) << criterion << ": the files of --lags " << order;
    // Just the first line can match, since the chosen run goes on to print its table.
    EXPECT_EQ(chosen.out.substr(0, chosen.out.find('\n')),
              number.out.substr(0, number.out.find('\n')));
  }
}

TEST_F(PrepareCommand, RefusesToOverwriteAnyOfItsFilesWithoutForce) {
  write_series(kSeries);
  const std::vector<std::string> args = {"--dependent", "y", "--cause", "x", "--lags", "1",
                                         "--mindf", "0"};
  ASSERT_EQ(prepare(args).status, 0);
  const std::string first_data = output("quorvantelis_data.csv");
  std::vector<std::string> two_lags = args;
  // Element 5 is the value after --lags, so this index must follow any change to the list above.
  // Asking for two lags makes new files differ from the old, so a replaced file cannot pass
  // unnoticed.
  two_lags[5] = "2";
  for (const char* kept : kOutputNames) {
    // Leaves one output at a time in the folder, so the refusal has to come from that file and not
    // from another checked before it.
    for (const fs::directory_entry& entry : fs::directory_iterator(out_)) {
      if (entry.path().filename() != kept) fs::remove(entry.path());
    }
    std::ofstream(fs::path(out_) / kept) << "kept\n";
    const Outcome refused = prepare(two_lags);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "quorvantelis-prepare: " + expanded("{out}/") + kept +
                               " exists: give --force to overwrite it\n");
    EXPECT_EQ(output(kept), "kept\n");
    // One entry left means that none of the other outputs was written before the refusal, and no
    // lock or temporary file stayed behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1) << kept;
  }
  two_lags.push_back("--force");
  ASSERT_EQ(prepare(two_lags).status, 0);
  EXPECT_NE(output("quorvantelis_data.csv"), first_data);
  // Record 2 is numlag, now 2 as asked, so the forced run replaced the parameters as well as the
  // data.
  EXPECT_EQ(records()[2], 2);
}

// Links planted at the names beside the outputs that the command once wrote
// first (NAME.part) lead it nowhere: the files they point to outside the
// folder keep their contents, and each output is a file of its own.
TEST_F(PrepareCommand, NeverWritesThroughALinkPlantedInTheFolder) {
  write_series(kSeries);
  // The command has not run yet, so the folder must be made here to hold the links.
  fs::create_directories(out_);
  for (const char* name : kOutputNames) {
    const fs::path outside = dir_ / (std::string("outside_") + name);
    std::ofstream(outside) << "outside\n";
    fs::create_symlink(outside, fs::path(out_) / (std::string(name) + ".part"));
  }
  const Outcome outcome =
      prepare({"--dependent", "y", "--cause", "x", "--lags", "1", "--mindf", "0"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  for (const char* name : kOutputNames) {
    EXPECT_EQ(contents(dir_ / (std::string("outside_") + name)), "outside\n") << name;
    // symlink_status looks at the entry itself. The plain status would follow a link and accept
    // one that leads to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(out_) / name))) << name;
  }
  EXPECT_EQ(records()[0], 11);
}

// With --force an output whose name holds a folder or a link is refused
// before anything is written: every file keeps the earlier run's contents,
// the file a link points to is untouched, and no file is left aside.
TEST_F(PrepareCommand, ForceReplacesEveryFileOrNone) {
  struct Case {
    const char* name;
    const char* planted;  // "folder", "link" or "dangling link"
    const char* reason;
  };
  // The dangling link is a case of its own because a test for existence follows links and would
  // report nothing there. The names differ between cases so that the blocked file is not the same
  // one each time.
  const Case cases[] = {
      {"quorvantelis_periods.csv", "folder", "Is a directory"},
      {"quorvantelis.inp", "folder", "Is a directory"},
      {"quorvantelis_data.csv", "link", "it is a symbolic link"},
      {"quorvantelis_periods.csv", "dangling link", "it is a symbolic link"},
  };
  const std::vector<std::string> args = {"--dependent", "y", "--cause", "x", "--lags", "1",
                                         "--mindf", "0", "--force"};
  std::vector<std::string> two_lags = args;
  // The refused run asks for two lags while the files in the folder have one, so even a single
  // file replaced before the refusal would change the map compared below.
  two_lags[5] = "2";
  const fs::path outside = dir_ / "outside.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " a " + c.planted);
    fs::remove_all(out_);
    write_series(kSeries);
    ASSERT_EQ(prepare(args).status, 0);
    std::ofstream(outside) << "outside\n";
    const fs::path target = fs::path(out_) / c.name;
    // The earlier run's file has to go first, as neither a folder nor a link can be created under
    // a name in use.
    fs::remove(target);
    if (std::string(c.planted) == "folder") fs::create_directory(target);
    if (std::string(c.planted) == "link") fs::create_symlink(outside, target);
    if (std::string(c.planted) == "dangling link") fs::create_symlink(dir_ / "none", target);
    const std::map<std::string, std::string> before = folder_contents();
    const Outcome refused = prepare(two_lags);
    // Status 3 and not 2: the request is sound, but an output cannot be put in its place.
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.err, "quorvantelis-prepare: " + target.string() + ": cannot be written: " +
                               c.reason + "\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(folder_contents(), before);
    EXPECT_EQ(contents(outside), "outside\n");
  }
}

// A file-size limit fails the write of the data file: one line naming it, no
// file cut short under an output's name, the files of an earlier run kept
// whole and nothing left aside.
TEST_F(PrepareCommand, FileSizeLimitEndsWithALineAndLeavesNoCutFile) {
  const std::vector<std::string> args = {"--dependent", "y", "--cause", "x", "--lags", "1",
                                         "--force"};
  // Both starting points matter. Without earlier files nothing may appear under an output's name,
  // and with them the old contents must remain, so the new file cannot have been written directly
  // over the old one.
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier run's files" : "into no folder");
    fs::remove_all(out_);
    if (earlier) {
      write_series(kSeries);
      ASSERT_EQ(prepare(args).status, 0);
    }
    // Each of the 999 rows takes at least 16 bytes, as in "1.25,0.25,1,0.5", so the data file
    // needs some 16 KB.
    write_series(long_series(1000));
    const std::map<std::string, std::string> before = folder_contents();
    // A program of its own is needed because the limit binds a whole process and would hit the
    // test's own files too. The shell counts in blocks of 512 or 1024 bytes, so the limit is 4 KB
    // at most. Passing it raises a signal that by default ends the process; the expected status
    // and message require the program to see a failed write instead.
    const Outcome outcome = run_program("ulimit -f 4", args);
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "quorvantelis-prepare: " + out_ +
                               "/quorvantelis_data.csv: cannot be written: File too large\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(folder_contents(), before);
  }
  // The same series and options without the limit must succeed, which ties the failures above to
  // the limit and not to the input. It also replaces the one-lag files of the earlier run.
  const Outcome unlimited = run_program("ulimit -f unlimited", args);
  EXPECT_EQ(unlimited.status, 0) << unlimited.err;
  EXPECT_EQ(unlimited.err, "");
  EXPECT_EQ(records()[0], 999);
}

// A disk that fills up while the data file is written: one line naming it,
// the earlier run's files whole and nothing left aside. The disk is a small
// tmpfs mounted on the output folder, which needs root.
TEST_F(PrepareCommand, FullDiskLeavesTheEarlierFilesWhole) {
  fs::create_directories(out_);
  // Mounting hides what the folder held, so the test starts from an empty disk. Where mounting is
  // not permitted the test is skipped, not failed.
  if (mount("tmpfs", out_.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no tmpfs to mount: " << std::strerror(errno);
  }
  // Its destructor runs on each way out, including a failed ASSERT, and so before TearDown, which
  // could not remove a folder still mounted on. It is declared after the skip, so it exists just
  // when there is something to unmount. MNT_DETACH lets go of the folder even while something on
  // it is still open.
  struct Unmount {
    const std::string& folder;
    ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
  } unmount{out_};
  const std::vector<std::string> args = {"--dependent", "y", "--cause", "x", "--lags", "1",
                                         "--force"};
  write_series(kSeries);
  ASSERT_EQ(prepare(args).status, 0);
  const std::map<std::string, std::string> before = folder_contents();
  // About 51 KB of rows, which an empty 64 KB disk would hold. It overflows because the earlier
  // files stay in place until the new ones are complete: with pages of 4 KB, the four old files
  // take at least 4 of the 16 pages, and the new data file needs 13. Keep this in mind when
  // changing the rows or the size.
  write_series(long_series(3000));
  const Outcome outcome = prepare(args);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.err, "quorvantelis-prepare: " + out_ +
                             "/quorvantelis_data.csv: cannot be written: No space left on device\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(folder_contents(), before);
}

// While a run holds the output folder the command stops at once with a line
// naming the folder and that run's process, and writes nothing there; the
// lock goes with the run.
TEST_F(PrepareCommand, StopsWhileARunHoldsTheFolder) {
  write_series(kSeries);
  // The lock is taken on an existing folder before the command has had a chance to make one.
  fs::create_directories(out_);
  const std::vector<std::string> args = {"--dependent", "y", "--cause", "x", "--lags", "1",
                                         "--mindf", "0"};
  {
    // Stands in for a run by holding the lock in the test's own process, hence getpid() in the
    // message. The command is called in that same process, so the lock must also keep out a second
    // taker there. The inner block ends its life before the last preparation.
    const files::FolderLock run(out_);
    const Outcome refused = prepare(args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "quorvantelis-prepare: " + out_ + ": in use by another run (process " +
                               std::to_string(getpid()) +
                               "); wait for it to end, or run in another folder\n");
    EXPECT_EQ(refused.out, "");
    // Nothing in the folder while the lock is held also means that the lock itself leaves no file
    // there.
    EXPECT_TRUE(wrote_nothing());
  }
  // No --force is given, so this succeeds only if the refused attempt left no output behind.
  const Outcome after = prepare(args);
  EXPECT_EQ(after.status, 0) << after.err;
}

// Runs in double precision are asked for by an options file beside the
// inputs, which the run reads: the four other files are those of a
// preparation in single precision, which writes no options file and
// removes one left by an earlier preparation.
TEST_F(PrepareCommand, DoublePrecisionWritesTheOptionsFileTheRunReads) {
  write_series(kSeries);
  // --numsim 20 keeps the real run further down short. --force stands last on purpose: it is taken
  // off again below with pop_back.
  const std::vector<std::string> args = {"--dependent", "y", "--cause", "x", "--lags", "1",
                                         "--mindf", "0", "--numsim", "20", "--force"};
  ASSERT_EQ(prepare(args).status, 0);
  const std::map<std::string, std::string> single = folder_contents();
  EXPECT_EQ(single.count("quorvantelis.options"), 0u);

  std::vector<std::string> in_double = args;
  in_double.insert(in_double.end(), {"--precision", "double"});
  const Outcome outcome = prepare(in_double);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, expanded("wrote {out}/quorvantelis.inp, {out}/quorvantelis_data.csv and "
                                  "{out}/quorvantelis_periods.csv: periods 2 to 12, n 11, k 3, "
                                  "mindf 0, tau 3 to 8; double precision in "
                                  "{out}/quorvantelis.options\n"));
  std::map<std::string, std::string> written = folder_contents();
  EXPECT_EQ(written["quorvantelis.options"], "--precision double\n");
  // Taken out so that the rest can be compared with the single-precision folder, which shows that
  // the precision changes none of the inputs.
  written.erase("quorvantelis.options");
  EXPECT_EQ(written, single);

  // The run in the folder computes as the file asks, and says so.
  const std::string run = "cd '" + out_ + "' && '" QUORVANTELIS_EXE "' </dev/null >/dev/null 2>&1";
  // The program takes no arguments here: it works on the files in its current folder, so the
  // options file is its one source for the precision.
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::string report = contents(fs::path(out_) / "quorvantelis.out");
  // The report ends its lines with a carriage return and a newline, so both belong in the expected
  // text.
  EXPECT_TRUE(report.starts_with("Version  5- 4-2016\r\nArithmetic: double precision\r\nRun "))
      << report.substr(0, 80);
  // The run's own results are removed, as folder_contents would count them and the comparisons
  // with `single` below would fail.
  for (const char* name : {"quorvantelis.out", "quorvantelis_window_pvalues.csv",
                           "quorvantelis_results.csv", "quorvantelis_coefficients.csv"}) {
    fs::remove(fs::path(out_) / name);
  }

  // Without --force the options file is one of the files it will not replace.
  std::vector<std::string> no_force = args;
  no_force.pop_back();
  // With all five files present the refusal could be due to any of them, so the four others are
  // removed next and the attempt is repeated with the options file alone.
  const Outcome refused = prepare(no_force);
  EXPECT_EQ(refused.status, 2);
  fs::remove(fs::path(out_) / "quorvantelis.inp");
  fs::remove(fs::path(out_) / "quorvantelis_data.csv");
  fs::remove(fs::path(out_) / "quorvantelis_periods.csv");
  fs::remove(fs::path(out_) / "quorvantelis_names.csv");
  const Outcome options_kept = prepare(no_force);
  EXPECT_EQ(options_kept.status, 2);
  EXPECT_EQ(options_kept.err, "quorvantelis-prepare: " + expanded("{out}/") +
                                  "quorvantelis.options exists: give --force to overwrite it\n");
  // The extra parentheses keep the commas of the map out of the macro's argument list. The refused
  // attempt must leave the options file unchanged and add nothing.
  EXPECT_EQ(folder_contents(),
            (std::map<std::string, std::string>{{"quorvantelis.options", "--precision double\n"}}));

  // In single precision again, the file goes: the run would read it.
  const Outcome back = prepare(args);
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(folder_contents(), single);
  std::vector<std::string> said_single = args;
  said_single.insert(said_single.end(), {"--precision", "single"});
  // The options file was removed by the preparation before, so it is written again first.
  // Otherwise naming single outright would have nothing to remove and the check would pass without
  // testing it.
  ASSERT_EQ(prepare(in_double).status, 0);
  ASSERT_EQ(prepare(said_single).status, 0);
  EXPECT_EQ(folder_contents(), single);
}

TEST_F(PrepareCommand, HelpAndVersionTouchNoFile) {
  // Neither a series file nor a required option is given, so the help must be answered before the
  // arguments are checked for completeness.
  const Outcome help = run({"--out", "{out}", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kUsage);
  // "--lags x" is an error in other runs; here --version takes precedence and the bad value goes
  // unreported.
  const Outcome version = run({"--out", "{out}", "--version", "--lags", "x"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quorvantelis-prepare ") + QUORVANTELIS_VERSION + "\n");
  EXPECT_EQ(help.err + version.err, "");
  // Stricter than wrote_nothing: although --out names the folder, it must not even be created.
  EXPECT_FALSE(fs::exists(out_));
}

}  // namespace
}  // namespace prepare
