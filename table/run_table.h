// A run's results as a table for a paper: a caption that states the test, a row per sample.
#pragma once

#include <string>
#include <vector>

#include "files/results_table.h"

namespace table {

// What the caption states of the run, from its parameter, names and periods files.
struct RunDescription {
  std::string dependent;            // the dependent variable's series
  std::vector<std::string> causes;  // the putative causing series
  int numlag = 0;                   // P: lags of the dependent variable, augmentation's included
  int cause_lags = 0;               // Q: lags of each causing series
  int numsim = 0;
  bool wild = false;
  std::vector<std::string> labels;  // period t's date label [t - 1]; none without a periods file
  int augment = 0;                  // further lags of each series, never tested
};

// The caption's lines, the columns' titles and a row of cells per sample.
struct RunTable {
  std::vector<std::string> caption;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

// The table of `statistics` in `rows` (the results table, read in double
// precision): columns window, first and last (their date labels when
// `run` has them), then for each statistic its value and bootstrap p-value,
// and for usual_F its F-distribution p-value too, each number as the results
// table has it. Window 0 is the full sample. Throws UsageError for a
// statistic that no sample has, files::InputError for a table without the
// full sample.
RunTable run_table(const std::vector<files::ResultRow>& rows, const RunDescription& run,
                   const std::vector<std::string>& statistics);

}  // namespace table
