// A prepared run's test in memory: the driver's readers, the test, the report and the rows.
#include "embed/prepared_test.h"

#include <optional>
#include <span>
#include <utility>

#include "api/causality_run.h"
#include "driver/coefficient_rows.h"
#include "driver/fit_findings.h"
#include "driver/parameters.h"
#include "driver/pause_warning.h"
#include "driver/report_frame.h"
#include "driver/results_observer.h"
#include "driver/run_names.h"
#include "driver/test_design.h"
#include "driver/test_options.h"
#include "embed/user_error.h"
#include "files/data_file.h"
#include "files/data_file_writer.h"
#include "files/memory_input.h"
#include "files/names_file.h"
#include "files/results_table.h"
#include "files/sample_data.h"

namespace embed {
namespace {

// The report's text, the results rows, the findings and the pauses of the
// samples as the test tells them; the console's lines when verbose.
class OutcomeObserver final : public driver::ResultsObserver {
 public:
  // The long names are kept as a span and the report as a reference, so both `names` and `report`
  // must outlive the observer.
  OutcomeObserver(report::RecordWriter& report, const driver::RunNames& names,
                  std::span<const std::string> data_names, numeric::Precision precision,
                  bool verbose)
      : ResultsObserver(names.shown(data_names), precision, names.labels),
        long_names_(names.long_names),
        precision_(precision),
        report_(report),
        verbose_(verbose) {}

  void report_text(std::string_view text) override { report_.write_text(text); }
  void pause(std::string_view message) override {
    // Counted whether verbose or not, because run() turns the count into a warning at the end.
    ++pauses;
    if (verbose_) console_.write(report::Layout("A"), {report::Value(message)});
  }
  void progress(int, int r, int total) override {
    static const report::Layout kProgress(R"(" working on simulation ", I5, " out of ", I5)");
    if (verbose_) console_.write(kProgress, {r, total});
  }
  void sample_ended(const api::SampleResult& sample) override {
    // The base class has to see the sample too: run() takes the results rows from it through
    // take_rows_text().
    ResultsObserver::sample_ended(sample);
    driver::append_coefficient_rows(coefficients, sample.window, sample.first, sample.last,
                                    sample.test.models, long_names_, precision_);
    findings.add(sample.window, sample.test.findings);
    static const report::Layout kFinished(R"(" Finished working on window  #", I5)");
    // A sample whose window is 0 gets no line, even when verbose.
    if (verbose_ && sample.window > 0) console_.write(kFinished, {sample.window});
  }

  driver::FitFindingsTally findings;
  // Starts as the header, so each sample's rows can simply be appended.
  std::string coefficients = driver::kCoefficientsHeader;
  int pauses = 0;

 private:
  std::span<const std::string> long_names_;
  numeric::Precision precision_;
  report::RecordWriter& report_;
  bool verbose_;
  report::RecordWriter console_ = report::RecordWriter::console();
};

// Appends, so the lines of a later call follow those already in `into`.
void take_warnings(files::InputWarnings& warnings, std::vector<std::string>& into) {
  for (std::string& line : warnings.take_lines()) into.push_back(std::move(line));
}

// The labels and long names of the files beside the data, as quorvantelis
// reads them: a preparation always has the labels, a design given as the
// data file holds it neither.
driver::RunNames prepared_names(const prepare::PreparedFiles& prepared,
                                const files::RunParameters& p) {
  // No labels become an unset optional rather than an empty list, so that run_names can tell the
  // two apart.
  std::optional<std::vector<std::string>> labels;
  if (!prepared.labels.empty()) labels = prepared.labels;
  std::optional<files::ColumnNames> columns;
  if (!prepared.names_file.empty()) {
    files::MemoryInput names(files::kNamesFileName, prepared.names_file);
    columns = files::read_names(names.file());
  }
  return driver::run_names(std::move(labels), columns, p.n, p.numreg);
}

// The run of quorvantelis on the prepared files, from the report's header
// to its run-end lines; a run whose parameters ask for the full sample
// alone ends, as quorvantelis's does, without them.
void run(const prepare::PreparedFiles& prepared, numeric::Precision precision,
         const RunSettings& settings, TestOutcome& outcome) {
  // The writer gathers its text in outcome.report, so `outcome` has to outlive it.
  report::RecordWriter report = report::RecordWriter::memory(outcome.report);
  files::InputWarnings warnings;
  driver::write_report_header(report, precision);
  // Kept open beyond the first reading: read_lengthwindow goes on from the same file after the
  // full sample is tested.
  files::MemoryInput parameters(files::kParameterFileName, prepared.parameters);
  files::RunParameters p;
  driver::read_parameters(parameters.file(), report, p, warnings);
  driver::set_up_split_points(report, p);
  // The sizes come from the parameters, so these must be read before the data can be.
  files::SampleData data(p.n, p.numreg);
  {
    // The rows are put into the data file's text and read back, so they meet the same reader and
    // refusals as a file's. The block lets that text go before the test starts.
    files::MemoryInput data_file(files::kDataFileName,
                                 files::data_file_text(prepared.names, prepared.rows));
    files::read_data_file(data_file.file(), p.n, p.numreg, p.numlag, data, warnings);
  }
  files::print_first_observations(report, p.numdataprint, p.numreg, data);
  const driver::RunNames names = prepared_names(prepared, p);
  // Taken here so that the reading's warnings stand before those of the windows, the pauses and
  // the fits.
  take_warnings(warnings, outcome.warnings);
  const api::TestDesign design = driver::test_design(data, p);
  api::TestOptions options = driver::bootstrap_options(p, settings.threads);
  options.precision = precision;
  api::RunControl control;
  control.cancel = settings.cancel;
  api::CausalityRun test(design, options, control);
  OutcomeObserver observer(report, names, design.names, precision, settings.verbose);
  // The full sample goes first, and the windows follow on the same test and observer, so the rows
  // of both gather in one place.
  test.full_sample(observer);
  // Stays true when no windows are looked for: with nsplit 1 the block below is skipped and the
  // run-end lines are still written. Only a false from read_lengthwindow leaves them out.
  bool windows_asked = true;
  if (p.nsplit > 1) {
    windows_asked = driver::read_lengthwindow(parameters.file(), report, p, warnings);
    take_warnings(warnings, outcome.warnings);
    if (windows_asked) {
      // Needs the window length just read into `p`, and has to come before the windows are tested.
      driver::set_window_split_points(report, p);
      test.windows(p.lengthwindow, observer);
    }
  }
  if (windows_asked) driver::write_run_end(report);
  if (observer.pauses > 0) outcome.warnings.push_back(driver::pause_warning(observer.pauses));
  for (std::string& line : observer.findings.warning_lines(names.shown(design.names))) {
    outcome.warnings.push_back(std::move(line));
  }
  // The observer's rows come without a header, so the one that suits the names is put in front.
  outcome.results_text = names.results_header() + observer.take_rows_text();
  outcome.coefficients_text = std::move(observer.coefficients);
  outcome.parameters = prepared.parameters;
  outcome.names_file = prepared.names_file;
  // Reading the finished text back, at the same precision, makes `rows` what a reader of the
  // results file would get, instead of a second account of the results that could differ from the
  // text.
  files::MemoryInput results(files::kResultsFileName, outcome.results_text);
  outcome.rows = files::read_results(results.file(), precision);
}

}  // namespace

TestOutcome test_prepared(const prepare::PreparedFiles& prepared, numeric::Precision precision,
                          const RunSettings& settings) {
  TestOutcome outcome;
  outcome.precision = precision;
  try {
    run(prepared, precision, settings, outcome);
  } catch (...) {
    rethrow_as_user_error(kTestProgram);
  }
  // Reached only once run() has returned, so a failed run never gives its caller a half-filled
  // outcome.
  set_usual_f(outcome);
  return outcome;
}

}  // namespace embed
