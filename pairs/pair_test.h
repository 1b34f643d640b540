// One pair's test: its preparation and its run, as quorvantelis-prepare and
// quorvantelis make them, in memory.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "api/causality_run.h"
#include "api/usual_f_screen.h"
#include "files/parameter_file.h"
#include "files/results_table.h"
#include "pairs/command_line.h"
#include "prepare/design.h"
#include "prepare/prepared_sample.h"
#include "prepare/series_panel.h"

namespace pairs {

// The rows the pair's quorvantelis_results.csv holds, value for value; with
// numsim 0 the usual F of each sample alone, its bootstrap p-value NaN.
struct PairRows {
  std::vector<files::ResultRow> rows;
};

// Tests pairs of the panel's series one after another, in workspaces of its
// own: one tester a thread. The panel and the options must outlive it.
class PairTester {
 public:
  // `most_columns`: the regressor columns of a pair's design.
  PairTester(const prepare::SeriesPanel& panel, const PairsOptions& options, int most_columns);

  // The pair of the series named `dependent` and `cause`, on `threads`
  // threads with `control`'s cancel token and executor. Throws
  // prepare::PrepareError, files::InputError or api::TestError for a pair that
  // quorvantelis-prepare or quorvantelis would refuse, and api::Cancelled.
  PairRows test(const std::string& dependent, const std::string& cause, int threads,
                const api::RunControl& control);

  // How many periods --missing omit leaves out of the pair's sample.
  int periods_left_out(const std::string& dependent, const std::string& cause);

 private:
  prepare::PreparedSample prepared(const std::string& dependent, const std::string& cause);
  PairRows screened(const api::TestDesign& design, int lengthwindow);
  PairRows bootstrapped(const api::TestDesign& design, const files::RunParameters& p,
                        int lengthwindow, int threads, const api::RunControl& control);

  const prepare::SeriesPanel& panel_;
  const PairsOptions& options_;
  prepare::PrepareOptions pair_options_;
  // The screen of the pairs' precision.
  std::variant<api::UsualFScreenOf<float>, api::UsualFScreenOf<double>> screen_;
  std::vector<api::UsualFResult> screened_;
  api::TestDesign design_;
};

// The usual F row of a sample as the results table has it, its bootstrap
// p-value NaN; `names` the design's, for the note of its aliased columns.
files::ResultRow usual_f_row(const api::UsualFResult& u, const std::vector<std::string>& names);

// The design a pair's data file gives quorvantelis on the panel's records
// `records`, one period each, its columns named by their series' full names
// and lags (files/names_file.h), as the notes of the pairs' tables tell
// them. `d`'s storage is reused.
void pair_design(const prepare::SeriesPanel& panel, const prepare::Design& design,
                 const std::vector<int>& records, api::TestDesign& d);

}  // namespace pairs
