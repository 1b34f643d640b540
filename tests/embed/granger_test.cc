// The in-process test against the programs: quorvantelis-prepare and
// quorvantelis (and quorvantelis-pairs, quorvantelis-plot) run in a folder on
// the same series give the same rows, bit for bit, the same report bytes but
// for the time stamps, and the same refusals word for word.
#include "embed/granger.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "api/causality_run.h"
#include "embed/pairs_table.h"
#include "embed/paper_table.h"
#include "embed/results_chart.h"
#include "embed/user_error.h"
#include "files/input_file.h"
#include "files/results_table.h"
#include "files/series_csv.h"

namespace {

namespace fs = std::filesystem;

const std::string kPrepareTests = std::string(QUORVANTELIS_SOURCE_DIR) + "/tests/prepare/";
const std::string kChickegg = kPrepareTests + "chickegg.csv";
// Numbers with all their digits, which a decimal of fewer would change.
const std::string kReturns = kPrepareTests + "eustock_returns.csv";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Ran {
  int status;
  std::string out, err;
};

Ran run(const std::string& command, const fs::path& dir) {
  const std::string line = "cd '" + dir.string() + "' && { " + command + "; } >stdout 2>stderr </dev/null";
  const int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir / "stdout"),
          read_file(dir / "stderr")};
}

// A series file as a caller holds it in memory: its numbers as doubles, the
// column `date` as the periods' labels.
embed::SeriesColumns series_columns(const std::string& path, const std::string& date) {
  files::InputFile input(path);
  const files::SeriesTable table = files::read_series_csv(input);
  embed::SeriesColumns columns;
  for (std::size_t c = 0; c < table.names.size(); ++c) {
    if (table.names[c] == date) {
      columns.date_name = date;
      for (const files::SeriesRecord& r : table.records) columns.dates.push_back(r.fields[c]);
      continue;
    }
    columns.names.push_back(table.names[c]);
    std::vector<double>& values = columns.values.emplace_back();
    for (const files::SeriesRecord& r : table.records) {
      double v = 0;
      const std::string& text = r.fields[c];
      std::from_chars(text.data(), text.data() + text.size(), v);
      values.push_back(v);
    }
  }
  return columns;
}

embed::SeriesColumns chickegg_columns() { return series_columns(kChickegg, "year"); }

// The report's bytes without the clock's readings, which differ from run to run.
std::string without_time_stamps(const std::string& report) {
  static const std::regex kStamp(R"((Run (Started|Ended) at: \(HHMM:SS:hh\) |Current Date: \(MM/DD/YYYY\) )\S+)");
  return std::regex_replace(report, kStamp, "$1");
}

void expect_same_bits(double a, double b, const std::string& where) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << where;
}

void expect_same_rows(const std::vector<files::ResultRow>& in_process,
                      const std::vector<files::ResultRow>& program) {
  ASSERT_EQ(in_process.size(), program.size());
  for (std::size_t i = 0; i < program.size(); ++i) {
    const files::ResultRow& a = in_process[i];
    const files::ResultRow& b = program[i];
    const std::string where = "row " + std::to_string(i) + " " + b.statistic;
    EXPECT_EQ(a.window, b.window) << where;
    EXPECT_EQ(a.first, b.first) << where;
    EXPECT_EQ(a.last, b.last) << where;
    EXPECT_EQ(a.statistic, b.statistic) << where;
    expect_same_bits(a.value, b.value, where);
    expect_same_bits(a.p_bootstrap, b.p_bootstrap, where);
    ASSERT_EQ(a.p_theory.has_value(), b.p_theory.has_value()) << where;
    if (b.p_theory) expect_same_bits(*a.p_theory, *b.p_theory, where);
    EXPECT_EQ(a.note, b.note) << where;
  }
}

class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("granger_test." + std::string(test->name()) + "." + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  fs::path dir_;
};

// A run of both: the arguments of quorvantelis-prepare and the same options
// for the in-process test.
struct Case {
  const char* name;
  const char* arguments;
  std::function<void(prepare::PrepareOptions&)> set;
  // The series file, its dependent and causing series and its date column.
  std::string file = kChickegg;
  std::string dependent = "chicken", cause = "egg", date = "year";
};

prepare::PrepareOptions design_options(const Case& c) {
  prepare::PrepareOptions o;
  o.dependent = c.dependent;
  o.causes = {c.cause};
  o.date = c.date;
  c.set(o);
  return o;
}

std::string prepare_command(const Case& c) {
  return "'" QUORVANTELIS_PREPARE_EXE "' '" + c.file + "' --dependent " + c.dependent +
         " --cause " + c.cause + " --date " + c.date + " " + c.arguments;
}

const std::vector<Case> kCases = {
    {"windows", "--lags 3 --window 30 --numsim 199",
     [](prepare::PrepareOptions& o) {
       o.lags = 3;
       o.window = 30;
       o.numsim = 199;
     }},
    {"double", "--lags 3 --window 30 --numsim 199 --precision double",
     [](prepare::PrepareOptions& o) {
       o.lags = 3;
       o.window = 30;
       o.numsim = 199;
       o.precision = numeric::Precision::kDouble;
     }},
    {"full_sample_wild", "--lags 2 --cause-lags 1 --numsim 99 --wild --seed 7 --mindf 5",
     [](prepare::PrepareOptions& o) {
       o.lags = 2;
       o.cause_lags = 1;
       o.numsim = 99;
       o.wild = true;
       o.seed = 7;
       o.mindf = 5;
     }},
    {"transformed", "--lags 2 --numsim 99 --log-diff chicken --diff egg",
     [](prepare::PrepareOptions& o) {
       o.lags = 2;
       o.numsim = 99;
       o.transforms.named = {{"--log-diff", {"chicken"}, prepare::Transform::kLogDiff},
                             {"--diff", {"egg"}, prepare::Transform::kDiff}};
     }},
    {"all_digits", "--lags 2 --numsim 49",
     [](prepare::PrepareOptions& o) {
       o.lags = 2;
       o.numsim = 49;
     },
     kReturns, "DAX", "SMI", "day"},
};

std::vector<files::ResultRow> program_rows(const fs::path& dir, numeric::Precision precision) {
  files::InputFile input((dir / files::kResultsFileName).string());
  return files::read_results(input, precision);
}

// The usual F, its bootstrap and theory p-values: the doubles that the text
// of the table's first row reads as.
std::vector<double> usual_f_as_read(const fs::path& dir) {
  std::ifstream in(dir / files::kResultsFileName);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<std::string> fields;
  std::stringstream cells(line);
  for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
  EXPECT_EQ(fields.at(3), "usual_F");
  return {std::strtod(fields.at(4).c_str(), nullptr), std::strtod(fields.at(5).c_str(), nullptr),
          std::strtod(fields.at(6).c_str(), nullptr)};
}

TEST_F(InProcess, GivesTheProgramsRowsReportAndDesign) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = dir_ / c.name;
    fs::create_directories(dir);
    const Ran prepared = run(prepare_command(c), dir);
    ASSERT_EQ(prepared.status, 0) << prepared.err;
    const Ran tested = run("'" QUORVANTELIS_EXE "' --threads 2", dir);
    ASSERT_EQ(tested.status, 0) << tested.err;
    const prepare::PrepareOptions options = design_options(c);
    embed::RunSettings settings;
    settings.threads = 3;
    const embed::TestOutcome outcome =
        embed::granger(series_columns(c.file, c.date), options, settings);
    expect_same_rows(outcome.rows, program_rows(dir, options.precision));
    EXPECT_EQ(outcome.results_text, read_file(dir / files::kResultsFileName));
    EXPECT_EQ(outcome.coefficients_text, read_file(dir / "quorvantelis_coefficients.csv"));
    const std::string report = read_file(dir / "quorvantelis.out");
    EXPECT_EQ(without_time_stamps(outcome.report), without_time_stamps(report));
    EXPECT_NE(without_time_stamps(report), report);  // the stamps were there to leave out
    EXPECT_EQ(outcome.design, prepared.out);
    EXPECT_TRUE(outcome.warnings.empty());
    const std::vector<double> usual = usual_f_as_read(dir);
    expect_same_bits(outcome.usual_f, usual[0], "usual F");
    expect_same_bits(outcome.p_bootstrap, usual[1], "bootstrap p");
    expect_same_bits(outcome.p_theory, usual[2], "theory p");
  }
}

// The design as the data file holds it, from the preparation's own files.
api::TestDesign data_file_design(const fs::path& dir, int numlag, int numcause) {
  std::ifstream in(dir / "quorvantelis_data.csv");
  std::string line;
  std::getline(in, line);
  api::TestDesign d;
  std::stringstream header(line);
  for (std::string name; std::getline(header, name, ',');) {
    d.names.push_back(name.substr(1, name.size() - 2));
  }
  std::vector<std::vector<double>> columns(d.names.size());
  while (std::getline(in, line)) {
    std::stringstream cells(line);
    std::size_t j = 0;
    for (std::string cell; std::getline(cells, cell, ','); ++j) {
      double v = 0;
      std::from_chars(cell.data(), cell.data() + cell.size(), v);
      columns[j].push_back(v);
    }
  }
  d.y = columns[0];
  for (std::size_t j = 1; j < columns.size(); ++j) {
    d.x.insert(d.x.end(), columns[j].begin(), columns[j].end());
  }
  d.numlag = numlag;
  d.numcause = numcause;
  return d;
}

TEST_F(InProcess, RunsADesignAsItsDataFileHoldsIt) {
  const Case& c = kCases[0];
  const Ran prepared = run(prepare_command(c), dir_);
  ASSERT_EQ(prepared.status, 0) << prepared.err;
  ASSERT_EQ(run("'" QUORVANTELIS_EXE "' --threads 2", dir_).status, 0);
  prepare::PrepareOptions options = design_options(c);
  const embed::TestOutcome outcome =
      embed::run_design(data_file_design(dir_, 3, 3), options, embed::RunSettings{});
  expect_same_rows(outcome.rows, program_rows(dir_, options.precision));
  EXPECT_EQ(without_time_stamps(outcome.report),
            without_time_stamps(read_file(dir_ / "quorvantelis.out")));
  EXPECT_EQ(outcome.design, "");
}

// A refusal is the program's line on standard error, after its name.
struct Refusal {
  const char* name;
  const char* arguments;
  const char* program;
  std::function<void(prepare::PrepareOptions&)> set;
};

TEST_F(InProcess, RefusesWithTheProgramsLine) {
  const std::vector<Refusal> refusals = {
      {"no such cause", "--cause nosuch --lags 2", embed::kPrepareProgram,
       [](prepare::PrepareOptions& o) {
         o.lags = 2;
         o.causes = {"nosuch"};
       }},
      {"window longer than the sample", "--cause egg --lags 2 --window 90",
       embed::kPrepareProgram,
       [](prepare::PrepareOptions& o) {
         o.lags = 2;
         o.window = 90;
       }},
      {"too many lags", "--cause egg --lags 30", embed::kPrepareProgram,
       [](prepare::PrepareOptions& o) { o.lags = 30; }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // The series file under the name the in-process messages give it.
    fs::copy_file(kChickegg, dir_ / embed::kColumnsFileName, fs::copy_options::overwrite_existing);
    const Ran refused = run("'" QUORVANTELIS_PREPARE_EXE "' " + std::string(embed::kColumnsFileName) +
                                " --dependent chicken --date year " + r.arguments,
                            dir_);
    ASSERT_NE(refused.status, 0);
    const std::string prefix = std::string(r.program) + ": ";
    ASSERT_EQ(refused.err.rfind(prefix, 0), 0u) << refused.err;
    const std::string line = refused.err.substr(prefix.size(), refused.err.size() - prefix.size() - 1);
    prepare::PrepareOptions o = design_options({"", "", [](prepare::PrepareOptions&) {}});
    r.set(o);
    try {
      embed::granger(chickegg_columns(), o, embed::RunSettings{});
      ADD_FAILURE() << "not refused";
    } catch (const embed::UserError& e) {
      EXPECT_EQ(e.program(), r.program);
      EXPECT_EQ(std::string(e.what()), line);
    }
  }
}

TEST_F(InProcess, AMissingValueInsideTheSampleIsNamedAsInTheFile) {
  embed::SeriesColumns columns = chickegg_columns();
  columns.values[1][20] = std::nan("");
  prepare::PrepareOptions o = design_options(kCases[2]);
  try {
    embed::granger(columns, o, embed::RunSettings{});
    ADD_FAILURE() << "not refused";
  } catch (const embed::UserError& e) {
    // Record 20 is on line 22 of a file with its header on line 1.
    EXPECT_NE(std::string(e.what()).find("line 22"), std::string::npos) << e.what();
  }
}

TEST_F(InProcess, StopsWhenItsTokenIsCancelled) {
  engine::CancelToken cancel;
  cancel.cancel();
  embed::RunSettings settings;
  settings.cancel = &cancel;
  EXPECT_THROW(embed::granger(chickegg_columns(), design_options(kCases[0]), settings),
               api::Cancelled);
}

TEST_F(InProcess, PairsTablesAreQuorvantelisPairs) {
  const Ran ran = run("'" QUORVANTELIS_PAIRS_EXE "' '" + kChickegg +
                          "' --lags 2 --date year --numsim 49 --window 30 --out out",
                      dir_);
  ASSERT_EQ(ran.status, 0) << ran.err;
  pairs::PairsOptions options;
  options.lags = 2;
  options.date = "year";
  options.numsim = 49;
  options.window = 30;
  const embed::PairsTables tables =
      embed::pairs_tables(chickegg_columns(), options, embed::RunSettings{});
  EXPECT_EQ(tables.results, read_file(dir_ / "out" / "pairs_results.csv"));
  EXPECT_EQ(tables.summary, read_file(dir_ / "out" / "pairs_summary.csv"));
}

TEST_F(InProcess, PaperTableIsQuorvantelisTables) {
  ASSERT_EQ(run(prepare_command(kCases[0]), dir_).status, 0);
  ASSERT_EQ(run("'" QUORVANTELIS_EXE "' --threads 2", dir_).status, 0);
  const embed::TestOutcome outcome =
      embed::granger(chickegg_columns(), design_options(kCases[0]), embed::RunSettings{});
  const struct {
    const char* format;
    table::Format value;
  } formats[] = {{"csv", table::Format::kCsv},
                 {"markdown", table::Format::kMarkdown},
                 {"latex", table::Format::kLatex}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    const Ran table =
        run("'" QUORVANTELIS_TABLE_EXE "' --format " + std::string(f.format), dir_);
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(embed::paper_table(outcome, f.value), table.out);
  }
  const Ran some = run("'" QUORVANTELIS_TABLE_EXE "' --statistics MSE_F_5,F_tau_max", dir_);
  EXPECT_EQ(embed::paper_table(outcome, table::Format::kCsv, {"MSE_F_5", "F_tau_max"}), some.out);
  EXPECT_THROW(embed::paper_table(outcome, table::Format::kCsv, {"no_such"}), embed::UserError);
}

TEST_F(InProcess, ChartIsQuorvantelisPlots) {
  ASSERT_EQ(run(prepare_command(kCases[0]), dir_).status, 0);
  ASSERT_EQ(run("'" QUORVANTELIS_EXE "' --threads 2", dir_).status, 0);
  ASSERT_EQ(run("'" QUORVANTELIS_PLOT_EXE "'", dir_).status, 0);
  const embed::TestOutcome outcome =
      embed::granger(chickegg_columns(), design_options(kCases[0]), embed::RunSettings{});
  EXPECT_EQ(embed::results_chart_svg(outcome, {}, std::nullopt),
            read_file(dir_ / "quorvantelis_pvalues.svg"));
  EXPECT_THROW(embed::results_chart_svg(outcome, {"no_such"}, std::nullopt), embed::UserError);
}

}  // namespace

namespace {

// The fields of each line of a CSV table without quotes, the header's first.
std::vector<std::vector<std::string>> csv_fields(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string>& fields = lines.emplace_back();
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
  }
  return lines;
}

embed::TestOutcome screened(const Case& c) {
  prepare::PrepareOptions o = design_options(c);
  o.numsim = 0;
  return embed::granger(series_columns(c.file, c.date), o, embed::RunSettings{});
}

}  // namespace

// Without generated samples the test is the screen of quorvantelis-pairs
// --numsim 0: each row's sample, value, F-theory p-value and note as that
// pair's row in pairs_results.csv, text for text.
TEST_F(InProcess, NoGeneratedSamplesIsThePairsScreen) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    static const std::regex kNumsim(" --numsim [0-9]+");
    const std::string arguments =
        std::regex_replace(prepare_command(c).substr(prepare_command(c).find(" --lags")), kNumsim, "");
    const Ran ran = run("'" QUORVANTELIS_PAIRS_EXE "' '" + c.file + "' --series " + c.dependent +
                            "," + c.cause + " --date " + c.date + arguments +
                            " --numsim 0 --out out",
                        dir_);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const embed::TestOutcome outcome = screened(c);
    std::vector<std::vector<std::string>> expected;
    for (const std::vector<std::string>& f : csv_fields(read_file(dir_ / "out" / "pairs_results.csv"))) {
      if (f[0] == c.dependent && f[1] == c.cause) expected.push_back(f);
    }
    ASSERT_EQ(outcome.rows.size(), expected.size());
    ASSERT_FALSE(expected.empty());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const files::ResultRow& row = outcome.rows[i];
      const std::vector<std::string>& f = expected[i];
      EXPECT_EQ(std::to_string(row.window) + ',' + std::to_string(row.first) + ',' +
                    std::to_string(row.last) + ',' + row.statistic + ',' +
                    files::shortest_text(row.value, outcome.precision) + ',' +
                    files::shortest_text(*row.p_theory, outcome.precision) + ',' + row.note,
                f[2] + ',' + f[3] + ',' + f[4] + ',' + f[5] + ',' + f[6] + ',' + f[8] + ',' + f[11])
          << "row " << i;
      EXPECT_TRUE(std::isnan(row.p_bootstrap));
    }
    fs::remove_all(dir_ / "out");
  }
}

// The screen's rows are the usual F rows of the test with generated samples,
// bit for bit, its results text theirs with the bootstrap p-value NaN, and
// its preparation the same lines and warnings.
TEST_F(InProcess, NoGeneratedSamplesGivesTheBootstrapRunsUsualF) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const embed::TestOutcome full =
        embed::granger(series_columns(c.file, c.date), design_options(c), embed::RunSettings{});
    const embed::TestOutcome screen = screened(c);
    std::vector<files::ResultRow> usual;
    std::stringstream lines(full.results_text);
    std::string line;
    std::getline(lines, line);
    std::string usual_text = line + '\n';
    for (std::size_t i = 0; std::getline(lines, line); ++i) {
      if (full.rows[i].statistic != "usual_F") continue;
      usual.push_back(full.rows[i]);
      usual.back().p_bootstrap = std::numeric_limits<double>::quiet_NaN();
      const std::size_t value_end = line.find(',', line.find("usual_F,") + 8);
      const std::size_t bootstrap_end = line.find(',', value_end + 1);
      usual_text += line.substr(0, value_end + 1) + "NaN" + line.substr(bootstrap_end) + '\n';
    }
    expect_same_rows(screen.rows, usual);
    EXPECT_EQ(screen.results_text, usual_text);
    EXPECT_EQ(screen.design, full.design);
    EXPECT_EQ(screen.warnings, full.warnings);
    EXPECT_EQ(screen.labels, full.labels);
    expect_same_bits(screen.usual_f, full.usual_f, "usual F");
    expect_same_bits(screen.p_theory, full.p_theory, "theory p");
    EXPECT_TRUE(std::isnan(screen.p_bootstrap));
    EXPECT_TRUE(screen.report.empty());
  }
}

// Series read from their numbers are refused as those read from their
// texts: each line the one the test with generated samples gives.
TEST_F(InProcess, NoGeneratedSamplesIsRefusedAsTheTest) {
  struct Inputs {
    const char* name;
    std::function<void(prepare::PrepareOptions&, embed::SeriesColumns&)> set;
  };
  const std::vector<Inputs> inputs = {
      {"no such cause", [](auto& o, auto&) { o.causes = {"nosuch"}; }},
      {"no such cause and a frequency without a date",
       [](auto& o, auto& c) {
         o.causes = {"nosuch"};
         o.frequency = 4;
         o.date.clear();
         c.date_name.clear();
         c.dates.clear();
       }},
      {"frequency without a date",
       [](auto& o, auto& c) {
         o.frequency = 4;
         o.date.clear();
         c.date_name.clear();
         c.dates.clear();
       }},
      {"an infinite value", [](auto&, auto& c) { c.values[1][30] = HUGE_VAL; }},
      {"a missing value inside the sample", [](auto&, auto& c) { c.values[0][20] = std::nan(""); }},
      {"window longer than the sample", [](auto& o, auto&) { o.window = 90; }},
      {"too many lags", [](auto& o, auto&) { o.lags = 30; }},
      {"no such date column",
       [](auto& o, auto& c) {
         o.date = "when";
         c.date_name.clear();
         c.dates.clear();
       }},
  };
  for (const Inputs& in : inputs) {
    SCOPED_TRACE(in.name);
    prepare::PrepareOptions o = design_options(kCases[2]);
    embed::SeriesColumns columns = chickegg_columns();
    in.set(o, columns);
    std::string lines[2];
    for (int numsim : {0, 99}) {
      o.numsim = numsim;
      try {
        embed::granger(columns, o, embed::RunSettings{});
        ADD_FAILURE() << "not refused at numsim " << numsim;
      } catch (const embed::UserError& e) {
        lines[numsim == 0 ? 0 : 1] = e.program() + ": " + e.what();
      }
    }
    EXPECT_EQ(lines[0], lines[1]);
  }
}
