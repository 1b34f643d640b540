// The paper's table of a test, from the texts of its files.
#include "embed/paper_table.h"

#include <optional>

#include "embed/user_error.h"
#include "files/memory_input.h"
#include "files/names_file.h"
#include "files/parameter_file.h"
#include "files/results_table.h"
#include "table/run_files.h"

namespace embed {
namespace {

// Feeds a test's texts to the readers made for files, each text wrapped in a MemoryInput, and
// returns the finished table. The parameters and the column names are read first into a
// description of the run, which the results text is then set out with. An empty names text counts
// as no names.
table::RunDescription outcome_run(const TestOutcome& outcome) {
  files::MemoryInput parameters(files::kParameterFileName, outcome.parameters);
  const files::RunParameters p = table::read_run_parameters(parameters.file());
  std::optional<files::ColumnNames> names;
  if (!outcome.names_file.empty()) {
    files::MemoryInput names_file(files::kNamesFileName, outcome.names_file);
    names = files::read_names(names_file.file());
  }
  return table::describe_run(p, names, outcome.labels);
}

}  // namespace

std::string paper_table(const TestOutcome& outcome, table::Format format,
                        const std::vector<std::string>& statistics) {
  // The description is built inside the try as well, so a parameter text that cannot be read is
  // reported under the same program's name.
  try {
    const table::RunDescription run = outcome_run(outcome);
    files::MemoryInput results(files::kResultsFileName, outcome.results_text);
    return table::run_table_text(results.file(), run,
                                 statistics.empty() ? table::TableOptions().statistics : statistics,
                                 format);
  } catch (...) {
    rethrow_as_user_error("quorvantelis-table");
  }
}

}  // namespace embed
