// The run driver: header, parameters, data, full-sample test, windows, run end.
#include "driver/run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "api/causality_run.h"
#include "driver/checkpoint.h"
#include "driver/cluster_link.h"
#include "driver/coefficient_rows.h"
#include "driver/exit_status.h"
#include "driver/fit_findings.h"
#include "driver/parameters.h"
#include "driver/pause_warning.h"
#include "driver/process_setup.h"
#include "driver/progress_line.h"
#include "driver/report_frame.h"
#include "driver/results_rows.h"
#include "driver/run_names.h"
#include "driver/run_precision.h"
#include "driver/test_design.h"
#include "driver/test_options.h"
#include "driver/window_rows.h"
#include "files/data_file.h"
#include "files/folder_lock.h"
#include "files/input_warnings.h"
#include "files/precision_name.h"
#include "files/results_table.h"
#include "files/sample_data.h"
#include "files/window_file.h"
#include "files/working_folder.h"
#include "report/interrupted.h"
#include "report/output_file.h"
#include "report/pause.h"

namespace driver {
namespace {

using files::SampleData;
using report::Layout;
using report::OutputFile;
using report::RecordWriter;

// An output left by an earlier run, which a run that does not write it
// anew (a full sample only, or a run stopped by its inputs) must not leave
// in place to be read as its own.
void remove_stale_output(const char* name) {
  if (std::remove(name) != 0 && errno != ENOENT) {
    throw report::OutputError(std::string(name) + ": cannot be removed: " + std::strerror(errno));
  }
}

// The results table's time made the report's or later, once the report has
// its last line: the chart draws a table only when no later report stands
// beside it, which is how it tells an earlier run's table. Without the table
// there is nothing to do, and a table whose time cannot be set is refused by
// the chart, which is the safe side.
void stamp_results_after_report() { ::utimensat(AT_FDCWD, files::kResultsFileName, nullptr, 0); }

void print_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
}

// The first `length` bytes of the file `name`, as an input file of that
// name read from memory; what cannot be read is an InputError.
template <class Read>
auto read_prefix(const char* name, std::int64_t length, Read&& read) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::FILE* file = std::fopen(name, "rb");
  const bool whole =
      file != nullptr && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr) std::fclose(file);
  std::FILE* memory = whole && length > 0 ? fmemopen(bytes.data(), bytes.size(), "rb") : nullptr;
  if (memory == nullptr) throw InputError(std::string(name) + ": cannot be read back");
  try {
    InputFile input(name, memory);
    auto value = read(input);
    std::fclose(memory);
    return value;
  } catch (...) {
    std::fclose(memory);
    throw;
  }
}

// The windows whose rows the first `length` bytes of the window file hold.
int windows_in_window_file(std::int64_t length, numeric::Precision precision) {
  return read_prefix(kWindowFileName, length, [&](InputFile& input) {
    return static_cast<int>(files::read_window_file(input, precision).rows.size());
  });
}

// The windows after the full sample whose rows the first `length` bytes of
// the results table hold, counted in their order from 1; -1 when they are
// not the full sample and then windows 1, 2, ... in turn.
int windows_in_results(std::int64_t length, numeric::Precision precision) {
  return read_prefix(files::kResultsFileName, length, [&](InputFile& input) {
    int last = 0;
    bool full_sample = false;
    for (const files::ResultRow& row : files::read_results(input, precision)) {
      full_sample = full_sample || row.window == 0;
      if (row.window != last && row.window != last + 1) return -1;
      last = row.window;
    }
    return full_sample ? last : -1;
  });
}

// The lines of the coefficients file `text` of the full sample and the
// first `windows` windows, the header first.
std::string coefficients_up_to(std::string_view text, int windows) {
  std::string kept = kCoefficientsHeader;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string_view::npos;
       at = end + 1) {
    const std::string_view line = text.substr(at, end - at + 1);
    const int window = coefficient_row_window(line);
    if (window >= 0 && window <= windows) kept += line;
  }
  return kept;
}

constexpr const char* kNotTheSameFile =
    ": not the file of the stopped run; --resume needs the same inputs";

// One run of the program, new or resumed.
class ProgramRun {
 public:
  ProgramRun(const RunOptions& options, numeric::Precision precision)
      : options_(options), precision_(precision) {}

  int go() {
    note_place();
    try {
      options_.action == RunOptions::Action::kResume ? resume() : start();
    } catch (const RunStopped& stopped) {
      if (stopped.status == kParameterError) remove_earlier_runs_outputs();
      end_after_stop();
      throw;
    } catch (const InputError&) {
      progress_.finish();
      remove_earlier_runs_outputs();
      tell_findings();
      throw;
    } catch (const engine::RunCancelled&) {
      end_after_stop();
      throw RunInterrupted{stop_signal().load(), where_stopped()};
    } catch (const report::Interrupted& interrupted) {
      // A stop signal is the only one that interrupts a call; without it
      // the call failed.
      if (stop_signal().load() == 0) {
        tell_findings();
        throw report::OutputError(interrupted.what());
      }
      end_after_stop();
      throw RunInterrupted{stop_signal().load(), where_stopped()};
    } catch (...) {
      progress_.finish();
      tell_findings();
      throw;
    }
    return 0;
  }

 private:
  // A new run: the report from its start.
  void start() {
    remove_checkpoint();
    report_file_.emplace(OutputFile::create(kReportFileName));
    // Found before any computation.
    report::check_writable(kWindowFileName);
    report::check_writable(files::kResultsFileName);
    report::check_writable(kCoefficientsFileName);
    report_.emplace(RecordWriter::file(*report_file_));
    write_report_header(*report_, precision_);
    read_inputs(*report_);
    check_for_stop();
    note_place();
    test_full_sample();
    if (p_.nsplit > 1) {
      if (!set_up_windows(*report_)) {
        finish_full_sample_only();
        return;
      }
      window_file_.emplace(OutputFile::create(kWindowFileName));
      window_writer_.emplace(RecordWriter::file(*window_file_));
      files::write_window_header(*window_writer_, p_.taumin, p_.taumax);
      save(0);
      note_place();
      test_windows_from(0);
    } else {
      // One split point: no window is tested, but the file gets its header.
      window_file_.emplace(OutputFile::create(kWindowFileName));
      RecordWriter header = RecordWriter::file(*window_file_);
      files::write_window_header(header, p_.taumin, p_.taumax);
      window_file_->close();
    }
    finish();
  }

  // A resumed run: the inputs as they were, the outputs cut back to the last
  // checkpoint, the stream walked past the samples already tested.
  void resume() {
    const Checkpoint checkpoint = usable_checkpoint();
    expect_same_precision(checkpoint);
    if (!FitFindingsTally::from_numbers(checkpoint.findings, findings_)) {
      throw InputError(std::string(kCheckpointFileName) +
                       ": not a checkpoint this program can use");
    }
    expect_finished_windows(checkpoint);
    // What the run wrote before its checkpoint is in the report already.
    // Each input is opened and read once, so it is checked after reading.
    std::string written;
    RecordWriter again = RecordWriter::memory(written);
    read_inputs_again(again);
    expect_unchanged(kParameterFileName, inputs_.parameters, checkpoint.parameters);
    expect_unchanged(files::kDataFileName, inputs_.data, checkpoint.data);
    if (checkpoint.windows_done > window_count_) {
      throw InputError(std::string(kCheckpointFileName) + ": not a checkpoint of this run");
    }
    pauses_before_ = checkpoint.pauses;
    continue_outputs(checkpoint);
    checkpoint_.continue_after(checkpoint);
    report_.emplace(RecordWriter::file(*report_file_));
    window_writer_.emplace(RecordWriter::file(*window_file_));
    samples_ended_ = 1 + checkpoint.windows_done;
    progress_.set_samples(1 + window_count_, samples_ended_);
    note_place();
    check_for_stop();
    test_windows_from(checkpoint.windows_done);
    finish();
  }

  // The latest record that the outputs bear out. A power loss may leave the
  // latest ahead of what reached the disk; the record made durable before it
  // then still is. None: the latest record's own complaint.
  static Checkpoint usable_checkpoint() {
    const std::vector<Checkpoint> records = load_checkpoints();
    for (const Checkpoint& c : records) {
      if (outputs_complaint(c).empty()) return c;
    }
    throw InputError(outputs_complaint(records.front()));
  }

  // What is wrong with the outputs for the record `c`, found without
  // touching them; empty when they bear it out.
  static std::string outputs_complaint(const Checkpoint& c) {
    const std::pair<const char*, Fingerprint> outputs[] = {{kReportFileName, c.report},
                                                           {kWindowFileName, c.window_file},
                                                           {files::kResultsFileName, c.results}};
    for (const auto& [name, print] : outputs) {
      if (OutputFile::starts_with(name, print.bytes, print.digest)) continue;
      try {
        ::close(report::open_output(name, O_RDONLY, "cannot be continued"));
      } catch (const report::OutputError& error) {
        return error.what();
      }
      std::error_code error;
      const auto size = std::filesystem::file_size(name, error);
      if (error) return std::string(name) + ": cannot be continued: " + error.message();
      return std::string(name) + (static_cast<std::int64_t>(size) < print.bytes
                                      ? ": is shorter than when the run stopped"
                                      : ": has changed since the run stopped");
    }
    return "";
  }

  // The windows already finished were computed in the checkpoint's
  // precision, and the rest must be too.
  void expect_same_precision(const Checkpoint& c) const {
    if (c.precision == precision_) return;
    const std::string name = files::precision_name(c.precision);
    throw InputError(std::string(kCheckpointFileName) + ": the stopped run computes in " + name +
                     " precision, not in " + files::precision_name(precision_) +
                     ": resume it with --precision " + name);
  }

  // The windows the checkpoint calls finished are those the window file and
  // the results table hold, before anything of them is cut.
  void expect_finished_windows(const Checkpoint& c) const {
    const int in_window_file = windows_in_window_file(c.window_file.bytes, precision_);
    const int in_results = windows_in_results(c.results.bytes, precision_);
    if (in_window_file != c.windows_done || in_results != c.windows_done) {
      throw InputError(std::string(kCheckpointFileName) + ": says " +
                       std::to_string(c.windows_done) + " windows are finished, but " +
                       kWindowFileName + " holds " + std::to_string(in_window_file) + " and " +
                       files::kResultsFileName + " " + std::to_string(in_results));
    }
  }

  // Outputs that are not as the checkpoint left them make it unusable.
  void continue_outputs(const Checkpoint& checkpoint) {
    try {
      report_file_.emplace(
          OutputFile::resume(kReportFileName, checkpoint.report.bytes, checkpoint.report.digest));
      window_file_.emplace(OutputFile::resume(kWindowFileName, checkpoint.window_file.bytes,
                                              checkpoint.window_file.digest));
      results_file_.emplace(OutputFile::resume(files::kResultsFileName, checkpoint.results.bytes,
                                               checkpoint.results.digest));
      continue_coefficients(checkpoint.windows_done);
    } catch (const report::OutputError& error) {
      throw InputError(error.what());
    }
  }

  // The coefficients of the samples finished, and no more: a stop may have
  // come after a window's coefficients and before its checkpoint.
  void continue_coefficients(int windows_done) {
    std::ifstream in(kCoefficientsFileName, std::ios::binary);
    if (!in) {
      throw InputError(std::string(kCoefficientsFileName) +
                       ": cannot be continued: the stopped run's file is not there");
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    coefficients_file_.emplace(OutputFile::create(kCoefficientsFileName));
    coefficients_file_->write(coefficients_up_to(text, windows_done));
    coefficients_file_->flush();
  }

  // The stopped run's parameters passed every check and asked for windows,
  // so a check that stops the resume, or a window length above n, means the
  // file has changed.
  void read_inputs_again(RecordWriter& again) {
    try {
      read_inputs(again);
      if (set_up_windows(again)) return;
    } catch (const RunStopped& stopped) {
      if (stopped.status != kParameterError) throw;
    }
    throw InputError(std::string(kParameterFileName) + kNotTheSameFile);
  }

  static void expect_unchanged(const char* name, const Fingerprint& now,
                               const Fingerprint& before) {
    if (now != before) {
      throw InputError(std::string(name) + kNotTheSameFile);
    }
  }

  // Parameters, split points and the data, then the test of the data.
  void read_inputs(RecordWriter& report) {
    parameter_file_.emplace(kParameterFileName);
    read_parameters(*parameter_file_, report, p_, warnings_);
    set_up_split_points(report, p_);
    // The threads start while the data file is read.
    const int threads = options_.threads > 0 ? options_.threads : engine::available_cpus();
    start_threads(threads);
    data_ = std::make_unique<SampleData>(p_.n, p_.numreg);
    {
      InputFile file(files::kDataFileName);
      files::read_data_file(file, p_.n, p_.numreg, p_.numlag, *data_, warnings_);
      inputs_.data = whole_file_print(file);
    }
    files::print_first_observations(report, p_.numdataprint, p_.numreg, *data_);
    // The date labels of the periods and the series behind the data file's
    // names, from the files quorvantelis-prepare leaves beside the data.
    names_ = read_run_names(p_.n, p_.numreg);
    print_lines(warnings_.take_lines());
    api::RunControl control;
    control.cancel = &stop_token_;
    control.executor = &*executor_;
    if (options_.cluster != nullptr) {
      control.remote = options_.cluster->connect(*data_, {p_.n, p_.numreg, p_.nsplit});
    }
    test_.emplace(test_design(*data_, p_), test_options(p_, options_, precision_, threads),
                  control);
  }

  // The threads the test borrows besides the calling thread, which the
  // user's count of threads includes.
  void start_threads(int threads) {
    try {
      executor_.emplace(threads - 1);
    } catch (const engine::ThreadStartError& error) {
      throw error.counted_after(1);
    }
  }

  // The report, the console and the results as the test tells them.
  class ReportObserver final : public api::Observer {
   public:
    explicit ReportObserver(ProgramRun& run) : run_(run) {}

    void report_text(std::string_view text) override { run_.report_->write_text(text); }
    void pause(std::string_view message) override { report::pause(message); }
    void progress(int window, int r, int total) override {
      static const Layout kProgress(R"(" working on simulation ", I5, " out of ", I5)");
      run_.progress_.finish();
      console_.write(kProgress, {r, total});
      run_.progress_.at_generated_sample(window, r, total);
    }
    void sample_ended(const api::SampleResult& sample) override {
      if (sample.window == 0) {
        run_.full_sample_ended(sample);
      } else {
        static const Layout kFinished(R"(" Finished working on window  #", I5)");
        run_.window_ended(sample);
        run_.progress_.finish();
        console_.write(kFinished, {sample.window});
      }
      run_.progress_.sample_finished(sample.window);
    }

   private:
    ProgramRun& run_;
    RecordWriter console_ = RecordWriter::console();
  };

  void test_full_sample() {
    ReportObserver observer(*this);
    test_->full_sample(observer);
  }

  void full_sample_ended(const api::SampleResult& full) {
    findings_.add(0, full.test.findings);
    results_file_.emplace(OutputFile::create(files::kResultsFileName));
    results_file_->write(names_.results_header());
    coefficients_file_.emplace(OutputFile::create(kCoefficientsFileName));
    coefficients_file_->write(kCoefficientsHeader);
    write_results(full);
    samples_ended_ = 1;
    note_place();
  }

  // False when the parameters ask for the full sample alone.
  bool set_up_windows(RecordWriter& report) {
    if (!read_lengthwindow(*parameter_file_, report, p_, warnings_)) return false;
    inputs_.parameters = whole_file_print(*parameter_file_);
    parameter_file_.reset();
    print_lines(warnings_.take_lines());
    set_window_split_points(report, p_);
    window_count_ = p_.n - p_.lengthwindow + 1;
    progress_.set_samples(1 + window_count_, 0);
    return true;
  }

  void test_windows_from(int done) {
    ReportObserver observer(*this);
    test_->windows(p_.lengthwindow, observer, done);
    window_file_->sync();
    window_file_->close();
  }

  // Each finished window is on disk, and the checkpoint says so, before its
  // console line tells the user.
  void window_ended(const api::SampleResult& window) {
    write_window_row(*window_writer_, window, window_row_);
    findings_.add(window.window, window.test.findings);
    write_results(window);
    samples_ended_ = window.window + 1;
    save(window.window);
    note_place();
  }

  // The names a user reads, [j] for column j: the long names of the names
  // file, made fit for a note, or else the data file's; none before the
  // data file is read.
  std::span<const std::string> names() const {
    if (data_ == nullptr) return {};
    return names_.shown(std::span(data_->varname).first(static_cast<std::size_t>(p_.numreg) + 1));
  }

  void write_results(const api::SampleResult& sample) {
    rows_.clear();
    append_result_rows(rows_, sample.window, sample.first, sample.last, sample.test, sample.taumin,
                       sample.taumax, names(), precision_, names_.labels);
    results_file_->write(rows_);
    results_file_->flush();
    rows_.clear();
    append_coefficient_rows(rows_, sample.window, sample.first, sample.last, sample.test.models,
                            names_.long_names, precision_);
    coefficients_file_->write(rows_);
    coefficients_file_->flush();
  }

  // Each finished window's record goes to the system at once, which a kill
  // cannot undo; at most every half second, the outputs and then the record
  // go to the disk as well, so that a power loss cannot leave a record ahead
  // of its outputs.
  void save(int windows_done) {
    const auto now = std::chrono::steady_clock::now();
    const bool durable = !last_sync_ || now - *last_sync_ >= std::chrono::milliseconds(500);
    if (durable) {
      sync_outputs();
      last_sync_ = now;
    } else {
      report_file_->flush();
      window_file_->flush();
    }
    Checkpoint c;
    c.parameters = inputs_.parameters;
    c.data = inputs_.data;
    c.windows_done = windows_done;
    c.report = {report_file_->bytes(), report_file_->digest()};
    c.window_file = {window_file_->bytes(), window_file_->digest()};
    c.results = {results_file_->bytes(), results_file_->digest()};
    c.pauses = pauses();
    c.findings = findings_.to_numbers();
    c.precision = precision_;
    checkpoint_.save(c, durable);
  }

  void sync_outputs() {
    report_file_->sync();
    window_file_->sync();
    results_file_->sync();
  }

  // The outputs on the disk before the checkpoint that could bring them
  // back goes.
  void finish() {
    progress_.finish();
    clear_stop_place();
    write_run_end(*report_);
    report_file_->sync();
    report_file_->close();
    results_file_->sync();
    results_file_->close();
    coefficients_file_->sync();
    coefficients_file_->close();
    stamp_results_after_report();
    remove_checkpoint();
    sync_checkpoint_folder();
    tell_findings();
  }

  // lengthwindow above n: the full sample alone, a finished run.
  void finish_full_sample_only() {
    progress_.finish();
    clear_stop_place();
    report_file_->close();
    if (results_file_) results_file_->close();
    if (coefficients_file_) coefficients_file_->close();
    stamp_results_after_report();
    remove_stale_output(kWindowFileName);
    tell_findings();
  }

  // A new run that its inputs stop leaves no window file or results table
  // of an earlier run beside its report, to be read or drawn as its own. A
  // refused --resume touches nothing: its outputs may still be resumed.
  void remove_earlier_runs_outputs() {
    if (options_.action == RunOptions::Action::kResume) return;
    if (!window_file_) remove_stale_output(kWindowFileName);
    if (!results_file_) remove_stale_output(files::kResultsFileName);
    if (!coefficients_file_) remove_stale_output(kCoefficientsFileName);
  }

  // A stop keeps what was written: the report as far as it got, and the
  // window file and checkpoint of the last finished window.
  void end_after_stop() {
    progress_.finish();
    tell_findings();
    if (report_file_) report_file_->close();
    if (window_file_) window_file_->close();
    if (coefficients_file_) coefficients_file_->close();
    if (results_file_) {
      results_file_->close();
      stamp_results_after_report();
    }
  }

  void check_for_stop() const {
    if (stop_signal().load() != 0) throw engine::RunCancelled{};
  }

  int pauses() const { return pauses_before_ + report::pauses_met(); }

  // Input warnings not told yet come first: a blank record that shifted
  // the others explains the check that then stopped the run.
  void tell_findings() {
    print_lines(warnings_.take_lines());
    if (told_) return;
    told_ = true;
    if (pauses() > 0) print_lines({pause_warning(pauses())});
    print_lines(findings_.warning_lines(names()));
  }

  // Where a stop signal would find the run, for the line that a process
  // told to write it at once writes from the handler. After the last window
  // a signal is no longer acted on: the run finishes.
  void note_place() const {
    if (window_count_ > 0 && samples_ended_ == 1 + window_count_) {
      clear_stop_place();
    } else {
      set_stop_place(where_stopped());
    }
  }

  std::string where_stopped() const {
    if (samples_ended_ == 0) return "before the full sample's test was finished; nothing to resume";
    if (window_count_ == 0 || window_file_ == std::nullopt) {
      return "after the full sample's test, before the windows began; nothing to resume";
    }
    const int done = samples_ended_ - 1;
    return "in window " + std::to_string(done + 1) + " of " + std::to_string(window_count_) +
           ", with " + std::to_string(done) + (done == 1 ? " window" : " windows") +
           " finished in the report and the window file; quorvantelis --resume goes on from there";
  }

  const RunOptions& options_;
  const numeric::Precision precision_;
  RunParameters p_;
  InputWarnings warnings_;
  FitFindingsTally findings_;
  struct {
    Fingerprint parameters, data;
  } inputs_;
  std::optional<OutputFile> report_file_;
  std::optional<OutputFile> window_file_;
  std::optional<OutputFile> results_file_;
  std::optional<OutputFile> coefficients_file_;
  RunNames names_;
  ProgressLine progress_{stderr};
  std::string rows_;  // the results rows of one sample
  files::WindowRow window_row_;
  CheckpointWriter checkpoint_;
  std::optional<std::chrono::steady_clock::time_point> last_sync_;
  std::optional<RecordWriter> report_;
  std::optional<RecordWriter> window_writer_;
  std::optional<InputFile> parameter_file_;
  // Read by the test: a stop signal cancels the run.
  const engine::CancelToken stop_token_{stop_signal()};
  std::unique_ptr<SampleData> data_;
  std::optional<engine::Executor> executor_;  // outlives the test, which borrows its threads
  std::optional<api::CausalityRun> test_;
  int window_count_ = 0;   // none before the windows are set up
  int samples_ended_ = 0;  // the full sample, then 1 + the windows finished
  int pauses_before_ = 0;
  bool told_ = false;
};

}  // namespace

int run_program(const RunOptions& options) {
  // Held for the whole run, before any file is touched: a second run in the
  // folder stops at once and leaves this one's outputs alone.
  if (!options.folder.empty()) files::enter_folder(options.folder);
  const files::FolderLock lock(".");
  // Read before any file is touched, as the command line is: a mistake in
  // it leaves the folder as it was.
  return ProgramRun(options, run_precision(options)).go();
}

}  // namespace driver
