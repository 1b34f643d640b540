// Preparing and testing one pair.
#include "pairs/pair_test.h"

#include <limits>

#include "driver/fit_findings.h"
#include "driver/results_observer.h"
#include "driver/results_rows.h"
#include "driver/test_options.h"
#include "files/names_file.h"
#include "files/sample_data.h"
#include "prepare/design.h"
#include "prepare/lag_selection.h"
#include "prepare/missing_rows.h"
#include "prepare/prepared_sample.h"

namespace pairs {
namespace {

// The column's name as the pairs' tables tell it: the series' full name
// and lag, as the names file gives it beside a pair's data file.
std::string long_name(const prepare::DesignColumn& column) {
  return files::long_column_name(column.name, column.series, column.lag);
}

}  // namespace

files::ResultRow usual_f_row(const api::UsualFResult& u, const std::vector<std::string>& names) {
  files::ResultRow row;
  row.window = u.window;
  row.first = u.first;
  row.last = u.last;
  row.statistic = "usual_F";
  row.value = u.usual_f;
  row.p_bootstrap = std::numeric_limits<float>::quiet_NaN();
  row.p_theory = u.p_theory;
  // The note stays unset when no column is aliased.
  const std::string aliased = driver::aliased_column_names(u.aliased_columns, names);
  if (!aliased.empty()) row.note = "aliased: " + aliased;
  return row;
}

// The first design column is the dependent and goes to d.y; the others go to d.x one whole column
// after another, n values each. Clearing keeps the vectors' capacity, so a tester allocates little
// after its first pairs.
void pair_design(const prepare::SeriesPanel& panel, const prepare::Design& design,
                 const std::vector<int>& records, api::TestDesign& d) {
  d.y.clear();
  d.x.clear();
  d.names.clear();
  // The test below relies on ascending records without repeats: 3, 4, 5, 6 span 6 - 3 + 1 = 4,
  // equal to n, while 3, 4, 6 span 4 with n = 3 and are gathered one by one.
  const std::size_t n = records.size();
  // Without periods left out the records run on, and each column is one copy.
  const bool running = n == 0 || records.back() - records.front() + 1 == static_cast<int>(n);
  auto values = [&](const prepare::DesignColumn& column, std::vector<double>& into) {
    // A negative source stands for no series: the column is all ones.
    if (column.source < 0) {
      into.insert(into.end(), n, 1.0);
    } else if (running) {
      // With records 5 to 8 and lag 2 this copies the panel's values 3 to 6. No bound is checked
      // here, so the first record must be at least the lag.
      const double* from = panel.numbers(column.source) + (records.front() - column.lag);
      into.insert(into.end(), from, from + n);
    } else {
      const double* numbers = panel.numbers(column.source);
      // The lag counts panel records, not kept ones: for records 3, 4, 6 and lag 1 the values are
      // those of 2, 3, 5, though 5 itself is left out.
      for (int r : records) into.push_back(numbers[r - column.lag]);
    }
  };
  d.y.reserve(n);
  values(design.columns.front(), d.y);
  // The design must hold at least the dependent's column, or this subtraction wraps round.
  d.x.reserve(n * (design.columns.size() - 1));
  for (std::size_t j = 1; j < design.columns.size(); ++j) values(design.columns[j], d.x);
  // The dependent's name comes first, so the regressor at position k of d.x, from 0, has names[k +
  // 1].
  for (const prepare::DesignColumn& column : design.columns) d.names.push_back(long_name(column));
  d.numlag = design.numlag;
  d.numcause = design.numcause;
}

namespace {

std::variant<api::UsualFScreenOf<float>, api::UsualFScreenOf<double>> screen_of(
    numeric::Precision precision, const prepare::SeriesPanel& panel, int most_columns) {
  // Sized by the panel's whole record count, since one screen serves all the pairs of a tester.
  const int most_n = static_cast<int>(panel.table().records.size());
  if (precision == numeric::Precision::kDouble) {
    return api::UsualFScreenOf<double>(most_n, most_columns);
  }
  return api::UsualFScreenOf<float>(most_n, most_columns);
}

}  // namespace

PairTester::PairTester(const prepare::SeriesPanel& panel, const PairsOptions& options,
                       int most_columns)
    : panel_(panel),
      options_(options),
      pair_options_(options),
      screen_(screen_of(options.precision, panel, most_columns)) {}

prepare::PreparedSample PairTester::prepared(const std::string& dependent,
                                             const std::string& cause) {
  // The run's options with this pair's series, kept from pair to pair.
  prepare::PrepareOptions& o = pair_options_;
  o.dependent = dependent;
  o.causes.assign(1, cause);
  if (options_.lag_criterion) {
    // The last pair's chosen lags are still in o, so the run's own are put back before choosing;
    // otherwise one pair's choice would feed the next one's.
    o.lags = options_.lags;
    o.lags = prepare::choose_lags(panel_, o).options.lags;
  }
  return prepare::prepare_sample(panel_, prepare::build_design(panel_.column_index(), o), o);
}

// Goes through the same preparation as test(), lag choice included, so both see the same sample.
// It overwrites pair_options_ too, so it must not run beside another call on this tester.
int PairTester::periods_left_out(const std::string& dependent, const std::string& cause) {
  return static_cast<int>(prepared(dependent, cause).range.omitted.size());
}

PairRows PairTester::test(const std::string& dependent, const std::string& cause, int threads,
                          const api::RunControl& control) {
  const prepare::PreparedSample sample = prepared(dependent, cause);
  const files::RunParameters& p = sample.parameters;
  pair_design(panel_, sample.design, prepare::kept_records(sample.range), design_);
  // Refers to the member that the next test() refills, so nothing may keep it beyond this call.
  const api::TestDesign& design = design_;
  // quorvantelis tests windows only where the full sample has more than one split point.
  const int lengthwindow = p.nsplit > 1 ? p.lengthwindow : 0;
  // The screen takes neither threads nor control: a cancellation is not looked at within a
  // screened pair.
  if (options_.numsim == 0) return screened(design, lengthwindow);
  return bootstrapped(design, p, lengthwindow, threads, control);
}

PairRows PairTester::screened(const api::TestDesign& design, int lengthwindow) {
  // The variant's type was fixed by the precision at construction; the visit runs the screen for
  // that type, with results in a vector reused from pair to pair.
  std::visit([&](auto& screen) { screen.run(design, lengthwindow, screened_); }, screen_);
  PairRows rows;
  rows.rows.reserve(screened_.size());
  for (const api::UsualFResult& u : screened_) rows.rows.push_back(usual_f_row(u, design.names));
  return rows;
}

PairRows PairTester::bootstrapped(const api::TestDesign& design, const files::RunParameters& p,
                                  int lengthwindow, int threads, const api::RunControl& control) {
  api::TestOptions o = driver::bootstrap_options(p, threads);
  // Replaces the window length from the parameters, as test() sets it to 0 when nsplit is 1 or
  // less.
  o.lengthwindow = lengthwindow;
  o.precision = options_.precision;
  driver::ResultsObserver observer(design.names, options_.precision);
  api::run_test(design, o, observer, control);
  // The rows are parsed back from the observer's text at the run's precision, so they hold the
  // values as written, as rows read from a results table do.
  return {files::read_result_rows(observer.take_rows_text(), options_.precision)};
}

}  // namespace pairs
