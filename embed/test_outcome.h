// What an in-process test gives back, and how it runs.
#pragma once

#include <string>
#include <vector>

#include "engine/cancel_token.h"
#include "files/results_table.h"
#include "numeric/real_type.h"

namespace embed {

// How a test runs in the caller's process; none of it changes a result.
struct RunSettings {
  int threads = 0;  // 0: one for each CPU the process may run on
  // The caller's: once cancelled, the test stops within about one block of
  // generated samples and throws api::Cancelled.
  const engine::CancelToken* cancel = nullptr;
  // Progress lines on standard output, as quorvantelis's console has them.
  bool verbose = false;
};

// A whole test of one design, the full sample and every window.
struct TestOutcome {
  numeric::Precision precision = numeric::Precision::kSingle;
  // The rows of quorvantelis_results.csv as its reader takes them back, and
  // the file's bytes.
  std::vector<files::ResultRow> rows;
  std::string results_text;
  std::string report;             // quorvantelis.out's bytes, its time stamps the run's own
  std::string coefficients_text;  // quorvantelis_coefficients.csv's bytes
  // The texts of quorvantelis.inp and of quorvantelis_names.csv (empty for
  // a design given as the data file holds it), which the chart's heading
  // and the paper's table state the run from.
  std::string parameters;
  std::string names_file;
  // quorvantelis-prepare's lines on standard output, each ended by LF;
  // empty for a design given as the data file holds it.
  std::string design;
  // The label of each period of the sample, [t - 1] for period t, as
  // quorvantelis_periods.csv holds them; empty for a design given as the
  // data file holds it.
  std::vector<std::string> labels;
  // The lines the programs would write on standard error, each a warning.
  std::vector<std::string> warnings;
  // The full sample's usual F, its F-theory and bootstrap p-values, each
  // the double that its text in the results table reads as (NaN for a
  // p-value not formed): the numbers a reader of the file gets.
  double usual_f = 0;
  double p_theory = 0;
  double p_bootstrap = 0;
};

// Sets the outcome's usual_f, p_theory and p_bootstrap from its rows.
void set_usual_f(TestOutcome& outcome);

}  // namespace embed
