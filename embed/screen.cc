// The screen of series in memory: a panel of their numbers, one design on it,
// and its two fits a sample.
#include "embed/screen.h"

#include <algorithm>
#include <optional>

#include "api/errors.h"
#include "api/usual_f_screen.h"
#include "driver/run_names.h"
#include "embed/user_error.h"
#include "pairs/pair_test.h"
#include "prepare/design.h"
#include "prepare/lag_selection.h"
#include "prepare/prepare.h"
#include "prepare/prepared_series.h"

namespace embed {
namespace {

// The series as the preparation reads them: labels in their normal form,
// series transformed. Numbers alone need no text, and become the panel's as
// they are; others (a transform, an infinite value) are read as a series
// file would hold them, so that every refusal is the file's.
struct ScreenPanel {
  files::SeriesTable table;
  std::optional<prepare::SeriesPanel> panel;
};

int date_column_of(const files::SeriesTable& table, const prepare::PrepareOptions& options) {
  return options.date.empty() ? -1 : prepare::find_column(table, options.date, "--date");
}

// The design's columns, found first as the preparation finds them: a column
// not there is refused before the labels are read.
std::vector<int> design_sources(const files::SeriesTable& table,
                                const prepare::PrepareOptions& options) {
  return prepare::design_sources(prepare::build_design(table, prepare::widest_order(options)));
}

void read_panel(const SeriesColumns& columns, prepare::PrepareOptions& options, ScreenPanel& read) {
  if (!options.transforms.empty() || !holds_numbers_only(columns)) {
    const files::SeriesTable table = series_table(columns);
    const std::vector<int> used = design_sources(table, options);
    read.table = prepare::prepared_series(table, used, options);
    read.panel.emplace(read.table, date_column_of(read.table, options), used);
    return;
  }
  // The labels' options alone are refused before the design is built.
  files::SeriesTable table = labels_table(columns);
  if (!options.date.empty() || options.frequency > 0) design_sources(table, options);
  read.table = prepare::prepared_series(std::move(table), {}, options);
  // Every series given is read: the caller gives those the design uses.
  const int first_series = columns.date_name.empty() ? 0 : 1;
  std::vector<int> used;
  std::vector<const double*> values;
  for (std::size_t i = 0; i < columns.values.size(); ++i) {
    used.push_back(first_series + static_cast<int>(i));
    values.push_back(columns.values[i].data());
  }
  read.panel.emplace(read.table, date_column_of(read.table, options), used, values);
}

// The most values a thread's screen keeps between calls: a loop over the
// pairs of a panel reuses its workspaces, a long series' are freed.
constexpr long kMostKeptValues = 1L << 20;

// The thread's screen, for designs of up to n observations and k columns.
template <numeric::RealType Real>
api::UsualFScreenOf<Real>& kept_screen(int n, int k) {
  thread_local std::optional<api::UsualFScreenOf<Real>> kept;
  thread_local int kept_n = 0, kept_k = 0;
  if (!kept || n > kept_n || k > kept_k) {
    kept_n = std::max(n, kept_n);
    kept_k = std::max(k, kept_k);
    kept.emplace(kept_n, kept_k);
  }
  return *kept;
}

// The usual F rows of the design's samples, in `Real`.
template <numeric::RealType Real>
std::vector<api::UsualFResult> screened(const api::TestDesign& design, int lengthwindow) {
  std::vector<api::UsualFResult> results;
  const int n = design.n(), k = design.numreg();
  if (static_cast<long>(n) * (k + 1) > kMostKeptValues) {
    api::UsualFScreenOf<Real>(n, k).run(design, lengthwindow, results);
  } else {
    kept_screen<Real>(n, k).run(design, lengthwindow, results);
  }
  return results;
}

std::vector<api::UsualFResult> screened(const api::TestDesign& design, int lengthwindow,
                                        numeric::Precision precision) {
  return precision == numeric::Precision::kDouble ? screened<double>(design, lengthwindow)
                                                  : screened<float>(design, lengthwindow);
}

// The rows and their text as quorvantelis_results.csv would hold them
// beside the periods file. Each value is its precision's number, which is
// what the file's reader takes from its shortest text.
void set_rows(const std::vector<api::UsualFResult>& results, const api::TestDesign& design,
              const std::vector<std::string>& labels, TestOutcome& outcome) {
  std::vector<std::string> notes;
  for (const std::string& name : design.names) notes.push_back(driver::note_name(name));
  outcome.results_text = files::kLabelledResultsHeader;
  for (const api::UsualFResult& u : results) {
    files::ResultRow& row = outcome.rows.emplace_back(pairs::usual_f_row(u, notes));
    row.labels = files::ResultRow::Labels{labels[static_cast<std::size_t>(u.first - 1)],
                                          labels[static_cast<std::size_t>(u.last - 1)]};
    outcome.results_text += files::result_row_text(row, outcome.precision);
  }
}

TestOutcome screen_of(const SeriesColumns& columns, const prepare::PrepareOptions& asked) {
  prepare::PrepareOptions options = asked;
  ScreenPanel read;
  read_panel(columns, options, read);
  const prepare::SeriesPanel& panel = *read.panel;
  prepare::PanelPreparation prepared = prepare::prepare_on_panel(panel, options);
  TestOutcome outcome;
  outcome.precision = options.precision;
  outcome.warnings = prepare::preparation_warnings(panel, prepared);
  api::TestDesign design;
  pairs::pair_design(panel, prepared.sample.design, prepared.records, design);
  const files::RunParameters& p = prepared.sample.parameters;
  // quorvantelis tests windows only where the full sample has more than one split point.
  const int lengthwindow = p.nsplit > 1 ? p.lengthwindow : 0;
  set_rows(screened(design, lengthwindow, options.precision), design, prepared.labels, outcome);
  for (std::string& line : prepared.lines) outcome.design += line + '\n';
  outcome.labels = std::move(prepared.labels);
  set_usual_f(outcome);
  return outcome;
}

}  // namespace

TestOutcome screen(const SeriesColumns& columns, const prepare::PrepareOptions& options) {
  try {
    return screen_of(columns, options);
  } catch (const UserError&) {
    throw;
  } catch (const api::TestError&) {
    rethrow_as_user_error(kTestProgram);
  } catch (...) {
    rethrow_as_user_error(kPrepareProgram);
  }
}

}  // namespace embed
