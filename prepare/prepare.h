// quorvantelis-prepare: the program's parameter and data files, and the
// label of every period, built from a CSV file of raw series.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "files/series_csv.h"
#include "prepare/command_line.h"
#include "prepare/output_files.h"
#include "prepare/prepared_sample.h"
#include "prepare/series_panel.h"

namespace prepare {

// What a preparation writes and what it tells, before anything is written.
struct Preparation {
  PreparedFiles files;
  // For standard output: the line that tells what was written (the first
  // and last period, n, k and the split points), then the list of the names
  // when some were kept apart (prepare/names_file.h).
  std::vector<std::string> lines;
  // For standard error, each "quorvantelis-prepare: warning: ...".
  std::vector<std::string> warnings;
};

// A preparation on a panel of the series, all but the data file's rows.
struct PanelPreparation {
  PreparedSample sample;
  std::vector<int> records;                  // the panel's record of each period of the sample
  std::vector<std::string> labels;           // the label of each period of the sample
  std::vector<std::string> lines;            // as Preparation::lines
  std::optional<std::string> lag_selection;  // quorvantelis_lag_selection.csv's text
};

// The design `asked` names on `panel` (which has read every column its widest
// order reads), its lags chosen when a criterion is asked for, its sample,
// parameters and console lines. Throws PrepareError or files::InputError.
PanelPreparation prepare_on_panel(const SeriesPanel& panel, const PrepareOptions& asked);

// Its warnings, each "quorvantelis-prepare: warning: ...".
std::vector<std::string> preparation_warnings(const SeriesPanel& panel,
                                              const PanelPreparation& prepared);

// The preparation `options` asks for of the series `table` as
// prepared_series leaves it (prepare/prepared_series.h), in memory. Throws PrepareError or
// files::InputError.
Preparation prepare_table(const files::SeriesTable& table, const PrepareOptions& options);

// The same of the series `read` as read from a series file: its labels put
// in their normal form and its series transformed first, as the options ask.
Preparation prepare_read_series(const files::SeriesTable& read, const PrepareOptions& options);

// Reads the series file, prepares and writes the files `options` asks for,
// and returns the preparation. Throws PrepareError, files::InputError or
// report::OutputError.
Preparation prepare_inputs(const PrepareOptions& options);

// The whole command: reads the arguments and prepares, writing its lines,
// the usage text or the version to `out` and its warnings to `err`; a
// failure is one line "quorvantelis-prepare: ..." on `err` and no warning.
// Returns the exit status: 0, or 2 for any failure.
int run_command(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace prepare
