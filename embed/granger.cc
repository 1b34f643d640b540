// In-process tests: a preparation in memory, then the prepared run's test.
#include "embed/granger.h"

#include <utility>

#include "embed/prepared_test.h"
#include "embed/screen.h"
#include "embed/user_error.h"
#include "files/parameter_file.h"
#include "files/results_table.h"
#include "prepare/design.h"
#include "prepare/prepare.h"
#include "prepare/run_parameters.h"

namespace embed {
namespace {

// The series as quorvantelis-prepare prepares a series file: labels in their
// normal form, series transformed, then the design.
prepare::Preparation prepared_table(const SeriesColumns& columns,
                                    const prepare::PrepareOptions& options) {
  try {
    return prepare::prepare_read_series(series_table(columns), options);
  } catch (...) {
    rethrow_as_user_error(kPrepareProgram);
  }
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// The design's parameters as quorvantelis-prepare would set them for a
// design of its shape on n periods.
files::RunParameters design_parameters(const api::TestDesign& design,
                                       const prepare::PrepareOptions& options) {
  prepare::Design shape;
  shape.numlag = design.numlag;
  shape.numvarreadin = design.numreg() - design.numlag;
  shape.numcause = design.numcause;
  try {
    return prepare::run_parameters(shape, design.n(), options);
  } catch (...) {
    rethrow_as_user_error(kPrepareProgram);
  }
}

// The data file's rows of the design, each value the shortest decimal that
// reads back as it.
std::vector<std::vector<std::string>> design_rows(const api::TestDesign& design) {
  const std::size_t n = static_cast<std::size_t>(design.n());
  const std::size_t numreg = static_cast<std::size_t>(design.numreg());
  std::vector<std::vector<std::string>> rows(n);
  for (std::size_t t = 0; t < n; ++t) {
    rows[t].reserve(numreg + 1);
    rows[t].push_back(files::shortest_text(design.y[t]));
    for (std::size_t j = 0; j < numreg; ++j) {
      rows[t].push_back(files::shortest_text(design.x[j * n + t]));
    }
  }
  return rows;
}

void check_shape(const api::TestDesign& design) {
  if (design.y.empty() || design.x.size() % design.y.size() != 0) {
    throw UserError(kTestProgram, "the regressors hold " + std::to_string(design.x.size()) +
                                      " values, not columns of " + std::to_string(design.y.size()) +
                                      " observations");
  }
}

}  // namespace

TestOutcome granger(const SeriesColumns& columns, const prepare::PrepareOptions& options,
                    const RunSettings& settings) {
  if (options.numsim == 0) return screen(columns, options);
  prepare::Preparation preparation = prepared_table(columns, options);
  TestOutcome outcome = test_prepared(preparation.files, options.precision, settings);
  outcome.design = joined_lines(preparation.lines);
  outcome.labels = std::move(preparation.files.labels);
  outcome.warnings.insert(outcome.warnings.begin(), preparation.warnings.begin(),
                          preparation.warnings.end());
  return outcome;
}

TestOutcome run_design(const api::TestDesign& design, const prepare::PrepareOptions& options,
                       const RunSettings& settings) {
  check_shape(design);
  prepare::PreparedFiles files;
  files.parameters = files::parameter_file_text(design_parameters(design, options));
  files.names = design.names;
  files.rows = design_rows(design);
  return test_prepared(files, options.precision, settings);
}

}  // namespace embed
