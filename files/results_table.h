// The results table: one row per window and statistic, its value and p-values, as CSV.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "numeric/real_type.h"

namespace files {

inline constexpr const char* kResultsFileName = "quorvantelis_results.csv";
inline constexpr const char* kResultsHeader =
    "window,first,last,statistic,value,p_bootstrap,p_theory,note\n";
// The header of a table written beside a periods file: the date labels of
// each row's first and last period follow the note.
inline constexpr const char* kLabelledResultsHeader =
    "window,first,last,statistic,value,p_bootstrap,p_theory,note,first_label,last_label\n";
// The row that counts the split points at which F(tau) is formed; its
// p-values are missing.
inline constexpr const char* kSplitsFormedStatistic = "splits_formed";

struct ResultRow {
  int window = 0, first = 0,
      last = 0;  // window 0 is the full sample; first/last are period numbers
  // usual_F, F_tau_mean, F_tau_min, F_tau_q05 .. F_tau_q95, F_tau_max,
  // MSE_F_5 .. MSE_F_100, F_tau_<tau>; splits_formed counts the split points
  // at which F(tau) is formed, in a sample where some are not (no p-values)
  std::string statistic;
  // Numbers of the run's precision: a single-precision run's are floats,
  // held exactly.
  double value = 0, p_bootstrap = 0;
  std::optional<double> p_theory;  // usual_F only
  // Why the value is missing or partial, in a few words ("aliased: law",
  // "no split point formed"); empty normally. Never a comma, a quote or a
  // line end.
  std::string note;
  // The date labels of periods first and last, in a table written beside a
  // periods file; none otherwise.
  struct Labels {
    std::string first, last;
  };
  std::optional<Labels> labels = std::nullopt;
};

// The shortest decimal that reads back as the same number of its precision;
// NaN, Inf and -Inf for the values that are not finite, which pandas and R
// both read as numbers.
std::string shortest_text(float value);
std::string shortest_text(double value);
// The shortest text of `value` as a number of `precision`: a
// single-precision run's values, which a double holds exactly, as singles.
std::string shortest_text(double value, numeric::Precision precision);

// The row as one line of the file, LF-terminated, its numbers in the
// shortest text of `precision` (a single-precision row's values are rounded
// to single first); an empty field when p_theory is missing, then the note
// (a row without one or labels ends in ','), then the labels when the row
// has them, each a CSV field (quoted when it holds a comma or a quote).
std::string result_row_text(const ResultRow& row,
                            numeric::Precision precision = numeric::Precision::kSingle);

// Reads a results file written in `precision`, header checked, each number
// read as a number of that precision. A table of an earlier version, whose
// header and rows end at p_theory, reads with empty notes; a table with the
// labelled header reads with every row's labels, one without with none. Throws InputError
// naming the file, the line and the column for a file this program did not
// write.
std::vector<ResultRow> read_results(InputFile& file,
                                    numeric::Precision precision = numeric::Precision::kSingle);

// The rows of `rows_text`, a results table's rows without its header, read
// back as read_results reads the file: the values a reader of the file gets.
std::vector<ResultRow> read_result_rows(std::string rows_text,
                                        numeric::Precision precision = numeric::Precision::kSingle);

}  // namespace files
