// The two tables of a run over the pairs: every row of every pair with its
// adjusted p-values, and a row per pair.
#pragma once

#include <string>
#include <vector>

#include "numeric/real_type.h"
#include "pairs/adjusted_rows.h"
#include "pairs/pair_test.h"
#include "pairs/panel_pairs.h"

namespace pairs {

inline constexpr const char* kPairsResultsFileName = "pairs_results.csv";
inline constexpr const char* kPairsSummaryFileName = "pairs_summary.csv";
inline constexpr const char* kPairsResultsHeader =
    "dependent,cause,window,first,last,statistic,value,p_bootstrap,p_theory,"
    "p_bootstrap_adjusted,p_theory_adjusted,note\n";
inline constexpr const char* kPairsSummaryHeader =
    "dependent,cause,usual_F,usual_F_p_bootstrap,usual_F_p_theory,usual_F_p_bootstrap_adjusted,"
    "usual_F_p_theory_adjusted,F_tau_mean,F_tau_mean_p_bootstrap,F_tau_mean_p_bootstrap_adjusted,"
    "MSE_F_horizon,MSE_F,MSE_F_p_bootstrap,MSE_F_p_bootstrap_adjusted,windows,"
    "windows_usual_F_below_05,windows_F_tau_mean_below_05,windows_MSE_F_below_05\n";

// What the tables are made of: the pairs in order, the rows of each, their
// adjusted p-values, and whether the rows have bootstrap p-values.
struct PairsOutcome {
  const PanelSeries& series;
  const std::vector<PairRows>& results;
  const AdjustedPValues& adjusted;
  bool bootstrapped;
  numeric::Precision precision = numeric::Precision::kSingle;  // of the pairs' tests
};

// pairs_results.csv: each pair's rows as its quorvantelis_results.csv has
// them, after the pair's names, with the adjusted p-values before the note.
// Without bootstrap the bootstrap columns are empty, and so are the theory
// columns of the rows without an F-theory p-value.
std::string pairs_results_text(const PairsOutcome& outcome);
// The lines of pairs first .. end - 1 of it, without the header: the table
// is made in parts at once.
std::string pairs_results_lines(const PairsOutcome& outcome, std::size_t first, std::size_t end);

// pairs_summary.csv: for each pair the full sample's usual F, mean of F(tau)
// and MSE-F at the longest horizon whose statistic is formed, with their
// p-values raw and adjusted, and with windows, how many there are and in how
// many each statistic's adjusted p-value (the bootstrap's; F theory's for
// the usual F without bootstrap) is below 0.05. Empty fields for what the
// run did not form.
std::string pairs_summary_text(const PairsOutcome& outcome);
std::string pairs_summary_lines(const PairsOutcome& outcome, std::size_t first, std::size_t end);

// The adjusted p-value that judges row j of pair i: the bootstrap's, or F
// theory's when the run has no bootstrap.
double judging_p_value(const PairsOutcome& outcome, std::size_t pair, std::size_t row);

}  // namespace pairs
