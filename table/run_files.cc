// Reading the run's description and its results into the table's text.
#include "table/run_files.h"

#include <utility>

#include "files/results_table.h"
#include "table/table_text.h"

namespace table {
namespace {

// The series' names when the names file tells them, else the data file's
// names as the results table's notes and the printout show them.
void name_series(RunDescription& run, const files::RunParameters& p,
                 const std::optional<files::ColumnNames>& names) {
  if (!names || names->columns.empty()) {
    run.dependent = "the dependent variable";
    run.causes = {"the last " + std::to_string(p.numcause) + " columns"};
    run.cause_lags = p.numcause;
    return;
  }
  run.dependent = names->dependent_series();
  run.causes = names->cause_series(p.numcause);
  run.augment = names->augmentation_lags(p.numcause);
  run.cause_lags = run.causes.empty() ? 0 : p.numcause / static_cast<int>(run.causes.size());
}

}  // namespace

files::RunParameters read_run_parameters(files::InputFile& parameters) {
  return files::read_parameters_through(parameters, files::records::kRecordIlagdep);
}

RunDescription describe_run(const files::RunParameters& p,
                            const std::optional<files::ColumnNames>& names,
                            std::vector<std::string> labels) {
  RunDescription run;
  run.numlag = p.numlag;
  run.numsim = p.numsim;
  run.wild = p.iwild == 1;
  name_series(run, p, names);
  run.labels = std::move(labels);
  return run;
}

std::string run_table_text(files::InputFile& results, const RunDescription& run,
                           const std::vector<std::string>& statistics, Format format,
                           bool full_sample) {
  std::vector<files::ResultRow> rows = files::read_results(results, numeric::Precision::kDouble);
  if (full_sample) std::erase_if(rows, [](const files::ResultRow& r) { return r.window != 0; });
  return table_text(run_table(rows, run, statistics), format);
}

}  // namespace table
