// quorvantelis-pairs as a user runs it: each pair's rows those of
// quorvantelis-prepare and quorvantelis, the screen's usual F that of a full
// run, R's F of every pair, bytes that no thread count and no kill change,
// and the refusals.
#include <gtest/gtest.h>

#include "files/results_table.h"
#include <sys/wait.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "files/folder_lock.h"
#include "support/csv_rows.h"

namespace {

namespace fs = std::filesystem;

// Drives the built programs through the shell and judges them by exit status, the two output
// streams and the files they leave. Each test works in a temporary folder of its own, where run()
// keeps the captured streams and pairs() puts its --out folders. The tables read back are split
// into lines and cells, cut down to the columns two runs share, and compared as text. Only the
// comparison with R's figures goes through numbers and tolerances. A second run into the same
// --out folder needs --force, --resume or the folder removed first.
const std::string kPanels = std::string(QUORVANTELIS_SOURCE_DIR) + "/tests/numeric/panels/";
// Built from kPanels, which has to stay above: objects at namespace scope in one file are
// initialised in the order they are defined.
const std::string kMacro = kPanels + "us_macro_panel_dlog.csv";
const std::string kStocks = kPanels + "eustock_returns.csv";

// The status is the shell's exit code, or -1 when the shell itself did not exit normally.
struct Ran {
  int status;
  std::string out, err;
};

// A file that cannot be opened reads as empty text, so two missing files would compare equal; some
// tests check a size first for that reason.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a shell command line, its output kept in `dir`.
Ran run(const std::string& command, const fs::path& dir) {
  // The braces put the whole command under one redirection, a "cd ... && ..." or a background job
  // included, and the "; " before the closing brace is needed by the shell. Input comes from
  // /dev/null, so no program can wait on a terminal.
  const std::string line = "{ " + command + "; } >'" + (dir / "stdout").string() + "' 2>'" +
                           (dir / "stderr").string() + "' </dev/null";
  const int status = std::system(line.c_str());
  // Both captures are read at once because the next run in the same folder overwrites them.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir / "stdout"),
          read_file(dir / "stderr")};
}

class PairsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id keep tests run side by side in separate processes out of
    // each other's folder. A failed test leaves its folder behind, so one under a reused id is
    // cleared before the start.
    dir_ = fs::temp_directory_path() /
           ("pairs_program_test." + std::string(test->name()) + "." + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A failed test keeps its folder, with the last captured streams and the tables it was
    // comparing.
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // quorvantelis-pairs SERIES ARGS --out OUT.
  Ran pairs(const std::string& series, const std::string& args, const std::string& out) {
    // The program's path is a string literal joined in by the preprocessor. The series and the
    // output folder are quoted for the shell, while args is not, so that the shell splits it into
    // separate options.
    return run("'" QUORVANTELIS_PAIRS_EXE "' '" + series + "' " + args + " --out '" +
                   (dir_ / out).string() + "'",
               dir_);
  }
  // Wants a silent stderr as well as status 0, so a mere warning fails it. The checks do not end
  // the test: the caller goes on with whatever was written.
  Ran pairs_ok(const std::string& series, const std::string& args, const std::string& out) {
    const Ran r = pairs(series, args, out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r;
  }
  std::string output(const std::string& out, const std::string& name) {
    return read_file(dir_ / out / name);
  }

  fs::path dir_;
};

// A plain split at commas, without quoting. getline gives no cell after a last comma, so that one
// is added by hand: "a,b," gives "a", "b" and "", which keeps the column counts right when a row
// ends in an empty cell.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream cells(line);
  for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
  if (!line.empty() && line.back() == ',') f.push_back("");
  return f;
}

// A newline at the end adds no empty line, so "a\nb" and "a\nb\n" both give two lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> l;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) l.push_back(line);
  return l;
}

// Where two texts first differ, or "" when they are the same: gtest's own
// difference of two long texts takes memory by the square of their lines.
std::string first_difference(const std::string& a, const std::string& b) {
  const std::vector<std::string> x = lines(a), y = lines(b);
  for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    // The shorter text is filled up with "(none)", so a missing row is reported at its line
    // instead of being read past the end.
    const std::string left = i < x.size() ? x[i] : "(none)";
    const std::string right = i < y.size() ? y[i] : "(none)";
    if (left != right) return "line " + std::to_string(i + 1) + ": " + left + " | " + right;
  }
  // Here every line matched, yet the texts can still differ in whether the last line ends in a
  // newline, which the split into lines hides.
  return a == b ? "" : "the line ends";
}

// The rows of one pair in pairs_results.csv in the columns of
// quorvantelis_results.csv: the names and the adjusted p-values left out.
std::string pair_rows(const std::string& results, const std::string& dependent,
                      const std::string& cause) {
  std::string rows;
  for (const std::string& line : lines(results)) {
    const std::vector<std::string> f = fields(line);
    // The header falls out here too, as its first cell is no series name.
    if (f.size() != 12 || f[0] != dependent || f[1] != cause) continue;
    // Columns 2 to 8 and then 11 are kept, in that order; 0 and 1 are the names, 9 and 10 the
    // adjusted p-values.
    for (int c : {2, 3, 4, 5, 6, 7, 8}) rows += f[static_cast<std::size_t>(c)] + ',';
    rows += f[11] + '\n';
  }
  return rows;
}

struct SingleRunCase {
  const char* what;
  const std::string* series;
  const char* options;  // of both programs
  // Given to quorvantelis-pairs alone, for what a single run has no use for, such as --series and
  // --reports.
  const char* pair_options;
  std::vector<std::pair<std::string, std::string>> pairs;  // dependent, cause
  bool reports = false;  // pair_options has --reports: each pair's folder holds its table too
};

// Each case runs quorvantelis-pairs once, then prepares and tests every listed pair by itself with
// the same options. The rows must agree as text, so a differing last digit fails.
TEST_F(PairsProgram, EachPairIsThePreparedSingleRun) {
  const SingleRunCase cases[] = {
      {"windows", &kMacro, "--lags 2 --date quarter --numsim 19 --window 80",
       "--series dlrealgdp,dlcpi,dtbilrate", {{"dlrealgdp", "dlcpi"}, {"dtbilrate", "dlrealgdp"}}},
      {"wild bootstrap, a seed, a span of periods", &kStocks,
       "--lags 1 --date day --numsim 9 --wild --seed 77 --from 1001 --to 1300", "",
       {{"DAX", "FTSE"}, {"CAC", "SMI"}}},
      {"exog, cause lags, no constant, lags from draws, mindf", &kMacro,
       "--lags 1 --cause-lags 3 --exog dtbilrate --no-constant --lags-from-draws --mindf 20 "
       "--numsim 7 --date quarter",
       "--series dlrealinv,dlm1,dlrealgovt", {{"dlm1", "dlrealgovt"}}},
      {"double precision, with each pair's report kept", &kStocks,
       "--lags 2 --date day --numsim 19 --from 1001 --to 1300 --window 250 --precision double",
       "--reports --series SMI,FTSE,DAX", {{"SMI", "FTSE"}, {"FTSE", "DAX"}}, true},
      {"each pair's own order by a criterion, augmented, its report kept", &kMacro,
       "--lags hq --max-lags 6 --augment 1 --date quarter --numsim 9",
       "--reports --series dlrealgdp,dlrealinv,dtbilrate,dlm1",
       {{"dlrealgdp", "dtbilrate"}, {"dtbilrate", "dlrealinv"}, {"dlm1", "dlrealgdp"}}, true},
  };
  for (const SingleRunCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = "pairs";
    // Every case writes to the same folder name, and outputs of an earlier case would be refused
    // without --force.
    fs::remove_all(dir_ / out);
    pairs_ok(*c.series, std::string(c.options) + " " + c.pair_options, out);
    const std::string results = output(out, "pairs_results.csv");
    for (const auto& [dependent, cause] : c.pairs) {
      SCOPED_TRACE(cause + " -> " + dependent);
      const fs::path single = dir_ / "single";
      fs::remove_all(single);
      const Ran prepared = run("'" QUORVANTELIS_PREPARE_EXE "' '" + *c.series + "' --dependent " +
                                   dependent + " --cause " + cause + " " + c.options + " --out '" +
                                   single.string() + "'",
                               dir_);
      ASSERT_EQ(prepared.status, 0) << prepared.err;
      // Started from inside the prepared folder, which is where its results table is then read.
      const Ran tested = run("cd '" + single.string() + "' && '" QUORVANTELIS_EXE "' --threads 2",
                             dir_);
      ASSERT_EQ(tested.status, 0) << tested.err;
      const std::string table = read_file(single / "quorvantelis_results.csv");
      // The prepared folder's table ends its rows in the periods' labels,
      // which the pairs' table, naming periods by number, leaves out.
      ASSERT_TRUE(table.starts_with(files::kLabelledResultsHeader));
      // Drops the header line, then the last two cells of each row: "x,y,from,to" becomes "x,y".
      const std::string expected = std::regex_replace(table.substr(table.find('\n') + 1),
                                                      std::regex(",[^,\n]*,[^,\n]*\n"), "\n");
      // Keeps the comparison from passing on two empty texts, as when neither side had any rows.
      ASSERT_GT(expected.size(), 100u);
      EXPECT_EQ(first_difference(pair_rows(results, dependent, cause), expected), "");
      if (c.reports) {
        const fs::path kept = dir_ / out / "pairs" / (dependent + "__" + cause);
        // The kept report is held against the single run's whole table, header and period labels
        // included, not the trimmed rows.
        EXPECT_EQ(first_difference(read_file(kept / "quorvantelis_results.csv"), table), "");
      }
    }
  }
}

// Every usual_F row of a run with generated samples, without its bootstrap columns.
std::string usual_f_rows(const std::string& results) {
  std::string rows;
  for (const std::string& line : lines(results)) {
    std::vector<std::string> f = fields(line);
    // Rows of the other statistics are passed over, since a run with generated samples has them
    // and the screen does not.
    if (f.size() != 12 || f[5] != "usual_F") continue;
    rows += f[0] + f[1] + f[2] + f[3] + f[4] + "," + f[6] + "," + f[8] + "," + f[10] + "," +
            f[11] + "\n";
  }
  return rows;
}

// The screen is the run with --numsim 0. The full run draws only 3 samples, enough to fill the
// bootstrap columns, which the comparison leaves out.
TEST_F(PairsProgram, TheScreenGivesTheFullRunsUsualF) {
  const std::string options = "--lags 2 --date quarter --window 60 --series dlrealgdp,dlcpi,dlm1";
  pairs_ok(kMacro, options + " --numsim 0", "screen");
  pairs_ok(kMacro, options + " --numsim 3", "full");
  const std::string screened = output("screen", "pairs_results.csv");
  EXPECT_EQ(first_difference(usual_f_rows(screened), usual_f_rows(output("full", "pairs_results.csv"))),
            "");
  // One row per sample, its bootstrap columns empty.
  const std::vector<std::string> rows = lines(screened);
  // Three series make 3 x 2 = 6 ordered pairs, each with 1 + 141 rows; with the header that is 1 +
  // 6 x 142 = 853 lines.
  ASSERT_EQ(rows.size(), 1 + 6 * (1 + 141u));
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = fields(rows[i]);
    ASSERT_EQ(f.size(), 12u) << rows[i];
    EXPECT_EQ(f[5], "usual_F");
    EXPECT_EQ(f[7], "");
    EXPECT_EQ(f[9], "");
  }
}

TEST_F(PairsProgram, MissingOmitWarnsOnceForTheRun) {
  const std::string gaps = std::string(QUORVANTELIS_SOURCE_DIR) + "/tests/prepare/chickegg_gaps.csv";
  // Refused without --missing omit; with it, one warning line for all pairs.
  const Ran refused = pairs(gaps, "--lags 2 --date year --numsim 0", "refused");
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("--missing omit leaves such periods out"), std::string::npos)
      << refused.err;
  const Ran r = pairs(gaps, "--lags 2 --date year --numsim 0 --missing omit", "omitted");
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole of stderr is compared, so a second warning, one for each pair say, would fail. Two
  // series give 2 pairs, one for each direction, and the periods are summed over both.
  EXPECT_EQ(r.err,
            "quorvantelis-pairs: warning: --missing omit left periods with a missing value out of "
            "2 of the 2 pairs (22 periods in all); each pair's periods are tested one after the "
            "other, so the lags the bootstrap regenerates run across the gaps\n");
  // A panel without gaps says nothing.
  pairs_ok(kMacro, "--lags 2 --date quarter --numsim 0 --missing omit --series dlrealgdp,dlcpi",
           "whole");
}

// Text that is no number leaves the NaN in place, and a NaN fails every EXPECT_LE below, so an
// empty cell cannot pass as 0.
double number(const std::string& text) {
  double value = NAN;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

TEST_F(PairsProgram, FOfEveryPairIsRsGrangertest) {
  struct Panel {
    const char* name;
    const std::string* file;
    const char* date;
    // The lag order goes both to --lags and into the key of the reference row.
    int order;
  };
  const Panel panels[] = {{"us_macro_panel_dlog", &kMacro, "quarter", 2},
                          {"us_macro_panel_dlog", &kMacro, "quarter", 4},
                          {"eustock_returns", &kStocks, "day", 1}};
  std::map<std::string, std::vector<std::string>> reference;
  for (const auto& row :
       support::csv_rows(std::string(QUORVANTELIS_SOURCE_DIR) + "/tests/numeric/granger_f_reference.csv")) {
    // The key is panel, order, dependent and cause, joined by spaces; the lookup below must build
    // it in the same order. Cells 4 and 5 hold F and its p-value.
    reference[row[0] + " " + row[1] + " " + row[2] + " " + row[3]] = row;
  }
  // In single precision, F to a relative 2e-3: an F near 0 is the
  // difference of two sums of squares nearly equal, each rounded to single
  // precision, which leaves it about 1e-4 of absolute noise (0.01419 against
  // R's 0.01422 on one pair). In double, F to a relative 1e-9 and p to 1e-10.
  struct Precision {
    const char* option;
    double f_relative, f_absolute, p_absolute;
  };
  const Precision precisions[] = {{"single", 2e-3, 1e-4, 1e-3}, {"double", 1e-9, 0.0, 1e-10}};
  for (const Precision& precision : precisions) {
    for (const Panel& p : panels) {
      SCOPED_TRACE(std::string(p.name) + " order " + std::to_string(p.order) + ", " +
                   precision.option);
      // Order and precision are part of the folder's name, so no run meets another's outputs.
      const std::string out = std::string(p.name) + std::to_string(p.order) + precision.option;
      pairs_ok(*p.file, "--numsim 0 --date " + std::string(p.date) + " --lags " +
                            std::to_string(p.order) + " --precision " + precision.option,
               out);
      int compared = 0;
      for (const std::string& line : lines(output(out, "pairs_summary.csv"))) {
        const std::vector<std::string> f = fields(line);
        if (f[0] == "dependent") continue;
        const auto r = reference.find(std::string(p.name) + " " + std::to_string(p.order) + " " +
                                      f[0] + " " + f[1]);
        ASSERT_NE(r, reference.end()) << line;
        const double ours = number(f[2]);
        const double theirs = number(r->second[4]);
        // The wider of the two tolerances counts. For R's 0.01422 in single precision the relative
        // one is about 2.8e-5, less than the gap of 3e-5 to 0.01419, so the absolute 1e-4 decides;
        // from F = 0.05 upwards the relative one takes over.
        EXPECT_LE(std::abs(ours - theirs),
                  std::max(precision.f_relative * std::abs(theirs), precision.f_absolute))
            << line;
        EXPECT_LE(std::abs(number(f[4]) - number(r->second[5])), precision.p_absolute) << line;
        ++compared;
      }
      // Without --series every ordered pair is tested: 4 x 3 = 12 for the stocks and 8 x 7 = 56
      // for the macro panel. The count also catches a summary with too few rows, which the loop
      // alone would accept.
      EXPECT_EQ(compared, std::string(p.name) == "eustock_returns" ? 12 : 56);
    }
  }
}

TEST_F(PairsProgram, NoThreadCountChangesAByte) {
  const std::string options =
      "--lags 2 --date quarter --numsim 9 --window 80 --series dlrealgdp,dlrealinv,dlcpi,dtbilrate";
  pairs_ok(kMacro, options + " --threads 1", "one");
  pairs_ok(kMacro, options + " --threads 3", "three");
  // No --threads here, so the program's own choice of thread count is compared as well.
  pairs_ok(kMacro, options, "every");
  for (const char* name : {"pairs_results.csv", "pairs_summary.csv", "pairs_matrix.svg"}) {
    SCOPED_TRACE(name);
    const std::string one = output("one", name);
    EXPECT_GT(one.size(), 1000u);
    EXPECT_EQ(first_difference(output("three", name), one), "");
    EXPECT_EQ(first_difference(output("every", name), one), "");
  }
  // A run that ends well leaves no journal behind.
  EXPECT_FALSE(fs::exists(dir_ / "every" / "pairs.journal"));
}

TEST_F(PairsProgram, AResumeAfterAKillGivesTheSameBytes) {
  for (const char* precision : {"single", "double"}) {
    SCOPED_TRACE(precision);
    const std::string options =
        "--lags 2 --date quarter --numsim 19 --window 100 --series dlrealgdp,dlrealcons,dlcpi "
        "--threads 1 --precision " +
        std::string(precision);
    const std::string whole = std::string("whole_") + precision;
    const std::string stopped = std::string("killed_") + precision;
    // The uninterrupted run gives the bytes that the resumed one has to match.
    pairs_ok(kMacro, options, whole);
    // The shell line below starts the run in the background, polls this file until a line begins
    // with "end 1 ", then kills the process and prints what wait returns. The journal counts pairs
    // from 0, so "end 1 " is the second of six; one thread keeps the later pairs from being tested
    // alongside.
    const fs::path journal = dir_ / stopped / "pairs.journal";
    // Killed once two pairs are in the journal, before the last.
    const Ran killed =
        run("'" QUORVANTELIS_PAIRS_EXE "' '" + kMacro + "' " + options + " --out '" +
                (dir_ / stopped).string() + "' & pid=$!; until grep -qs '^end 1 ' '" +
                journal.string() + "'; do sleep 0.005; done; kill -9 $pid; wait $pid; echo $?",
            dir_);
    // 137 is 128 + 9, the shell's status for a process ended by SIGKILL. A run that had finished
    // before the kill would show its own status instead, and the resume would prove nothing.
    EXPECT_TRUE(killed.out.ends_with("\n137\n")) << killed.out;
    ASSERT_TRUE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(dir_ / stopped / "pairs_results.csv"));
    const Ran resumed = pairs_ok(kMacro, options + " --resume", stopped);
    // The messages count from 1, unlike the journal: the first pair must come from the journal
    // untested, while the sixth still has to be run.
    EXPECT_EQ(resumed.out.find("finished pair 1 of"), std::string::npos) << "pair 1 done again";
    EXPECT_NE(resumed.out.find("finished pair 6 of 6"), std::string::npos);
    for (const char* name : {"pairs_results.csv", "pairs_summary.csv", "pairs_matrix.svg"}) {
      EXPECT_EQ(first_difference(output(stopped, name), output(whole, name)), "") << name;
    }
    EXPECT_FALSE(fs::exists(journal));
  }
}

TEST_F(PairsProgram, RefusesWithOneLine) {
  // Leaves finished outputs in "done" for the refusal that needs them and for the locked folder at
  // the end.
  pairs_ok(kMacro, "--lags 1 --numsim 0 --series dlcpi,dlm1", "done");
  struct Refusal {
    const char* what;
    std::string args;
    const char* out;
    // 2 in every case but the one with outputs already in place, which gives 3.
    int status;
    const char* says;
  };
  const Refusal refusals[] = {
      {"no lags", "--numsim 0", "new", 2, "--lags is required"},
      {"one series", "--lags 1 --series dlcpi", "new", 2, "--series needs two series"},
      {"the date column paired", "--lags 1 --date quarter --series quarter,dlcpi", "new", 2,
       "is the --date column"},
      {"a series also exog", "--lags 1 --exog dlm1 --series dlm1,dlcpi", "new", 2,
       "is also given to --exog"},
      {"an unknown method", "--lags 1 --adjust fdr", "new", 2, "--adjust takes bh, holm"},
      {"an unknown statistic", "--lags 1 --statistic F", "new", 2, "--statistic takes"},
      {"reports without samples", "--lags 1 --numsim 0 --reports", "new", 2,
       "--reports needs generated samples"},
      {"an earlier run's outputs", "--lags 1 --numsim 0 --series dlcpi,dlm1", "done", 3,
       "is there already: give --force"},
      {"nothing to resume", "--lags 1 --numsim 0 --resume", "new", 2,
       "no stopped run here to resume"},
      {"a pair prepare refuses", "--lags 30 --numsim 0 --window 70 --series dlcpi,dlm1", "new", 2,
       "pair dlm1 -> dlcpi: "},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    const Ran ran = pairs(kMacro, r.args, r.out);
    EXPECT_EQ(ran.status, r.status);
    // rfind from position 0 can match only at the very start, so this asks for the program's name
    // as a prefix.
    EXPECT_EQ(ran.err.rfind("quorvantelis-pairs: ", 0), 0u) << ran.err;
    EXPECT_NE(ran.err.find(r.says), std::string::npos) << ran.err;
    // Exactly one newline: the refusal is a single line, with no usage text after it.
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
  }
  // The refusals share the folder "new", and none of them may have left results there.
  EXPECT_FALSE(fs::exists(dir_ / "new" / "pairs_results.csv"));
  // While another run holds the folder.
  const files::FolderLock held((dir_ / "done").string());
  // --force rules out the refusal for existing outputs, so what remains is the lock, which this
  // process holds until the test's scope ends.
  const Ran locked = pairs(kMacro, "--lags 1 --numsim 0 --series dlcpi,dlm1 --force", "done");
  EXPECT_EQ(locked.status, 2);
  EXPECT_NE(locked.err.find("in use"), std::string::npos) << locked.err;
}

}  // namespace
