// The run over the pairs: pairs tested at once on the threads, finished in
// their order, and the tables and the chart made from all of them.
#include "pairs/pairs_run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <utility>

#include <sys/stat.h>

#include "api/errors.h"
#include "driver/exit_status.h"
#include "driver/process_setup.h"
#include "engine/cancel_token.h"
#include "engine/executor.h"
#include "engine/thread_pool.h"
#include "files/folder_lock.h"
#include "files/input_file.h"
#include "files/series_csv.h"
#include "numeric/dimensions.h"
#include "pairs/journal.h"
#include "pairs/matrix_chart.h"
#include "pairs/pair_folder.h"
#include "pairs/pair_schedule.h"
#include "pairs/pairs_tables.h"
#include "pairs/progress.h"
#include "pairs/remote_pairs.h"
#include "prepare/prepare_error.h"
#include "prepare/prepared_sample.h"
#include "prepare/prepared_series.h"
#include "report/output_file.h"
#include "report/staged_file.h"

namespace pairs {
namespace {

// The statuses of the other programs for the same failures.
constexpr int kInputError = 2;
constexpr int kOutputError = 3;
constexpr int kOutOfMemory = 4;
// The pairs whose lines of a table one thread makes at once.
constexpr std::size_t kPairsAPart = 1000;

std::string path_in(const std::string& dir, const std::string& name) {
  return dir == "." ? name : dir + "/" + name;
}

void make_folder(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    throw report::OutputError(dir + ": cannot be made: " + std::strerror(errno));
  }
}

// What the rows of every pair depend on, so that a resume with other
// inputs is refused: the series file's size and digest, the series paired,
// and every option of the pairs' designs and bootstrap.
std::string run_line(const PairsOptions& o, const files::InputFile& input,
                     const PanelSeries& series) {
  std::ostringstream text;
  text << "lags " << o.lags << " cause-lags " << o.cause_lag_count() << " constant " << o.constant
       << " window " << o.window.value_or(0) << " numsim " << o.numsim << " wild " << o.wild
       << " seed " << o.seed << " mindf " << (o.mindf ? std::to_string(*o.mindf) : "-")
       << " lags-from-draws " << o.lags_from_draws << " precision "
       << static_cast<int>(o.precision);
  // Only given, so that the journals of runs without them stay as they were.
  if (o.lag_criterion) {
    text << " lag-criterion " << prepare::lag_criterion_name(*o.lag_criterion) << " max-lags "
         << o.max_lags;
  }
  if (o.augment > 0) text << " augment " << o.augment;
  auto list = [&](const char* what, const std::vector<std::string>& names) {
    text << ' ' << what << ' ' << names.size();
    for (const std::string& name : names) text << ' ' << name.size() << ':' << name;
  };
  list("series", series.names);
  list("exog", o.exog);
  list("date", {o.date});
  list("from", {o.from.value_or("")});
  list("to", {o.to.value_or("")});
  const std::string design = text.str();
  return "quorvantelis-pairs journal 1 series " + std::to_string(input.bytes_read()) + ' ' +
         std::to_string(input.digest()) + " pairs " + std::to_string(series.pairs.size()) +
         " design " + std::to_string(report::digest_bytes(report::kEmptyDigest, design));
}

// A worker's failure as the run's line, the pair named.
PairFailure failure_of(std::exception_ptr failure, const std::string& pair) {
  PairFailure f = failure_status(failure);
  f.message.insert(0, "pair " + pair + ": ");
  return f;
}

class PairsRun {
 public:
  PairsRun(const PairsOptions& options, RemotePairs* remote) : options_(options), remote_(remote) {}

  int go() {
    make_folder(options_.out);
    const files::FolderLock lock(options_.out);
    files::InputFile input(options_.series);
    // The other ranks take the series as read, and prepare them as this one does.
    files::SeriesTable read = files::read_series_csv(input);
    input.read_to_end();
    series_ = panel_series(read, options_);
    // Without other processes the series as read are needed no more.
    const std::vector<int> columns = read_columns(series_);
    table_ = remote_ != nullptr ? prepare::prepared_series(read, columns, options_)
                                : prepare::prepared_series(std::move(read), columns, options_);
    panel_.emplace(table_, series_.date_column, columns);
    const std::string line = run_line(options_, input, series_);
    open_journal(line);
    if (remote_ != nullptr && (options_.reports || !remote_->connect(read))) remote_ = nullptr;
    test_pairs();
    if (options_.omit_missing) warn_of_periods_left_out();
    write_outputs();
    return 0;
  }

 private:
  std::string path(const char* name) const { return path_in(options_.out, name); }

  std::string pair_name(std::size_t i) const {
    const Pair& p = series_.pairs[i];
    return series_.names[static_cast<std::size_t>(p.cause)] + " -> " +
           series_.names[static_cast<std::size_t>(p.dependent)];
  }

  // A new run refuses an earlier run's outputs unless --force; a resumed
  // one takes the pairs its journal holds.
  void open_journal(const std::string& line) {
    const std::string journal = path(kJournalFileName);
    if (options_.resume) {
      journal_.emplace(Journal::resume(journal, line, results_));
      return;
    }
    for (const char* name :
         {kJournalFileName, kPairsResultsFileName, kPairsSummaryFileName, kPairsMatrixFileName}) {
      const std::string there = path(name);
      struct stat s;
      if (!options_.force && ::lstat(there.c_str(), &s) == 0) {
        throw report::OutputError(there +
                                  ": is there already: give --force to replace it, or --resume "
                                  "to go on with a stopped run");
      }
    }
    for (const char* name : {kPairsResultsFileName, kPairsSummaryFileName, kPairsMatrixFileName}) {
      report::check_replaceable(path(name));
    }
    journal_.emplace(Journal::start(journal, line));
  }

  // The pairs not yet in the journal, at once on the threads; each pair's
  // rows go to the journal in the pairs' order as soon as those before it
  // are there.
  void test_pairs() {
    const int total = static_cast<int>(series_.pairs.size());
    const int before = static_cast<int>(results_.size());
    const int cpus = options_.threads > 0 ? options_.threads : engine::available_cpus();
    executor_.emplace(cpus);
    PairSchedule& schedule = schedule_.emplace(before, total, cpus, &signal_);
    schedule.start(
        *executor_, [this] { return worker_test(); },
        [](int pair, const PairRows& rows) { return Journal::block(pair, rows); });
    Progress progress(total, before, stdout, stderr);
    driver::set_stop_place(stop_place(before, total));
    std::optional<PairFailure> failed;
    for (int i = before; i < total && !failed; ++i) {
      PairSlot& slot = remote_ != nullptr ? share_until(i) : schedule.wait_for(i);
      if (slot.failure) {
        failed = failure_of(slot.failure, pair_name(static_cast<std::size_t>(i)));
      } else if (!slot.rows) {
        break;
      } else {
        journal_->add(slot.block);
        slot.block = std::string();
        results_.push_back(std::move(*slot.rows));
        slot.rows.reset();
        progress.pair_finished(i, name(series_.pairs[static_cast<std::size_t>(i)].dependent),
                               name(series_.pairs[static_cast<std::size_t>(i)].cause));
        driver::set_stop_place(stop_place(i + 1, total));
      }
    }
    // A failure's line is the one told: a stop after it says nothing more.
    if (failed) driver::clear_stop_place();
    schedule.finish();
    progress.finish();
    if (!failed && driver::stop_signal().load() == 0) failed = first_failure(schedule);
    if (!failed && remote_failure_) failed = failure_status(remote_failure_);
    // The stop's line is told already: the ranks it ended are no failure.
    if (driver::stop_told()) failed.reset();
    if (failed) {
      driver::clear_stop_place();
      journal_->close();
      throw *failed;
    }
    if (static_cast<int>(results_.size()) < total) {
      journal_->finish();
      throw PairsInterrupted{driver::stop_signal().load(), static_cast<int>(results_.size()),
                             total};
    }
  }

  // One warning for the run, as quorvantelis-prepare gives one for a pair:
  // how many pairs --missing omit left periods out of, and how many in all.
  void warn_of_periods_left_out() {
    PairTester tester(*panel_, options_, pair_columns(options_));
    int pairs = 0;
    long periods = 0;
    for (const Pair& pair : series_.pairs) {
      const int left_out = tester.periods_left_out(name(pair.dependent), name(pair.cause));
      pairs += left_out > 0 ? 1 : 0;
      periods += left_out;
    }
    if (pairs == 0) return;
    std::fprintf(stderr,
                 "quorvantelis-pairs: warning: --missing omit left periods with a missing value "
                 "out of %d of the %zu pairs (%ld periods in all); each pair's periods are "
                 "tested one after the other, so the lags the bootstrap regenerates run across "
                 "the gaps\n",
                 pairs, series_.pairs.size(), periods);
  }

  const std::string& name(int series) const {
    return series_.names[static_cast<std::size_t>(series)];
  }

  // Slot i once it is resolved, or once the run stops: meanwhile the other
  // processes are handed the next pairs as they have room, and their
  // outcomes are taken in. A pair of theirs is never cancelled here, so a
  // stop ends the wait at once.
  PairSlot& share_until(int i) {
    const RemotePairs::Take take = [&](RemoteOutcome& outcome) { take_remote(outcome); };
    while (!schedule_->settled(i)) {
      try {
        hand_out();
        remote_->receive(take);
        remote_->wait();
      } catch (...) {
        remote_failure_ = std::current_exception();
        schedule_->cancel();
      }
    }
    return schedule_->slot(i);
  }

  void hand_out() {
    while (remote_->room() > 0) {
      const std::optional<int> pair = schedule_->take();
      if (!pair) return;
      remote_->send(*pair);
    }
  }

  void take_remote(RemoteOutcome& outcome) {
    PairSlot result;
    if (outcome.failure) {
      result.failure = std::make_exception_ptr(*outcome.failure);
    } else {
      result.block = Journal::block(outcome.pair, outcome.rows);
      result.rows = std::move(outcome.rows);
    }
    schedule_->put(outcome.pair, std::move(result));
  }

  // The first pair that failed, when one made the others stop.
  std::optional<PairFailure> first_failure(PairSchedule& schedule) const {
    const std::optional<int> i = schedule.first_failure();
    if (!i) return std::nullopt;
    return failure_of(schedule.slot(*i).failure, pair_name(static_cast<std::size_t>(*i)));
  }

  // A worker's test: a tester of its own, its workspaces made once.
  PairSchedule::PairTest worker_test() {
    auto tester = std::make_shared<PairTester>(*panel_, options_, pair_columns(options_));
    return [this, tester](int pair, int threads, const api::RunControl& control) {
      return test_pair(*tester, static_cast<std::size_t>(pair), threads, control);
    };
  }

  PairRows test_pair(PairTester& tester, std::size_t i, int threads,
                     const api::RunControl& control) {
    const Pair& pair = series_.pairs[i];
    if (options_.reports) {
      return report_pair(options_, *panel_, name(pair.dependent), name(pair.cause),
                         path_in(options_.out, std::string(kPairFoldersName)), threads);
    }
    return tester.test(name(pair.dependent), name(pair.cause), threads, control);
  }

  // The tables and the chart, each written aside first and then renamed into
  // place; the journal goes last, so that a stop before it leaves a run
  // whose resume writes them again.
  void write_outputs() {
    const bool bootstrapped = options_.numsim > 0;
    const AdjustedPValues adjusted =
        adjust_across_pairs(results_, options_.adjust, bootstrapped, options_.precision);
    const PairsOutcome outcome{series_, results_, adjusted, bootstrapped, options_.precision};
    std::vector<StagedOutput> outputs(3);
    outputs[0].name = kPairsResultsFileName;
    outputs[0].parts.push_back([] { return std::string(kPairsResultsHeader); });
    outputs[1].name = kPairsSummaryFileName;
    outputs[1].parts.push_back([] { return std::string(kPairsSummaryHeader); });
    for (std::size_t first = 0; first < results_.size(); first += kPairsAPart) {
      const std::size_t end = std::min(results_.size(), first + kPairsAPart);
      outputs[0].parts.push_back(
          [&, first, end] { return pairs_results_lines(outcome, first, end); });
      outputs[1].parts.push_back(
          [&, first, end] { return pairs_summary_lines(outcome, first, end); });
    }
    const MatrixChart chart = matrix_chart(outcome);
    outputs[2].name = kPairsMatrixFileName;
    outputs[2].parts = matrix_chart_parts(chart);
    stage_at_once(outputs);
    // A stop while the outputs were made leaves them aside, as a stop while
    // pairs were tested does: every pair is in the journal for --resume.
    if (const int signal = driver::stop_signal().load(); signal != 0) {
      journal_->finish();
      const int total = static_cast<int>(results_.size());
      throw PairsInterrupted{signal, total, total};
    }
    driver::clear_stop_place();
    for (StagedOutput& output : outputs) output.file->put_in_place();
    // Closed, not first put on the disk: it is removed at once, and the
    // outputs in place hold all it says.
    journal_->close();
    const std::string journal = path(kJournalFileName);
    if (std::remove(journal.c_str()) != 0) {
      throw report::OutputError(journal + ": cannot be removed: " + std::strerror(errno));
    }
  }

  // One of the outputs: its text in parts, in order, and the file it is
  // written to aside.
  struct StagedOutput {
    const char* name = nullptr;
    std::vector<std::function<std::string()>> parts;
    std::vector<std::string> texts;
    std::atomic<int> parts_left{0};
    std::optional<report::StagedFile> file;
    std::exception_ptr failure;
  };

  // The parts of every output made at once on the run's threads, each
  // output written aside by the thread that made its last part: the tables
  // of many pairs take longer than their tests. The first failure in the
  // outputs' order is the run's.
  void stage_at_once(std::vector<StagedOutput>& outputs) {
    std::vector<std::pair<StagedOutput*, std::size_t>> parts;
    for (StagedOutput& output : outputs) {
      output.texts.resize(output.parts.size());
      output.parts_left.store(static_cast<int>(output.parts.size()));
      for (std::size_t i = 0; i < output.parts.size(); ++i) parts.emplace_back(&output, i);
    }
    const std::vector<std::exception_ptr> failures = at_once(parts.size(), [&](std::size_t k) {
      StagedOutput& output = *parts[k].first;
      try {
        output.texts[parts[k].second] = output.parts[parts[k].second]();
      } catch (...) {
        output.parts_left.fetch_sub(1);
        throw;
      }
      if (output.parts_left.fetch_sub(1) == 1) write_aside(output);
    });
    for (StagedOutput& output : outputs) {
      for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].first == &output && failures[k]) std::rethrow_exception(failures[k]);
      }
      if (output.failure) std::rethrow_exception(output.failure);
    }
  }

  // An output's parts, whole, written aside; a failure is kept for the run.
  void write_aside(StagedOutput& output) {
    try {
      std::string text;
      for (std::string& part : output.texts) text += std::exchange(part, std::string());
      output.file.emplace(path(output.name)).write_all(text);
    } catch (...) {
      output.failure = std::current_exception();
    }
  }

  // Tasks 0 .. count - 1 on the run's threads, and what each threw.
  template <class Task>
  std::vector<std::exception_ptr> at_once(std::size_t count, Task&& task) {
    std::vector<std::exception_ptr> failures(count);
    const int tasks = static_cast<int>(count);
    engine::ThreadPool pool(
        *executor_, tasks, tasks,
        [&](int, int k) {
          try {
            task(static_cast<std::size_t>(k));
          } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
          }
        },
        [](int) { return false; });
    for (int k = 0; k < tasks; ++k) pool.submit(k);
    pool.drain();
    return failures;
  }

  MatrixChart matrix_chart(const PairsOutcome& outcome) const {
    MatrixChart chart;
    chart.names = series_.names;
    const std::size_t n = chart.names.size();
    chart.p.assign(n * n, std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < results_.size(); ++i) {
      const std::vector<files::ResultRow>& rows = results_[i].rows;
      for (std::size_t j = 0; j < rows.size(); ++j) {
        if (rows[j].window != 0 || rows[j].statistic != options_.statistic) continue;
        const Pair& pair = series_.pairs[i];
        chart.p[static_cast<std::size_t>(pair.dependent) * n +
                static_cast<std::size_t>(pair.cause)] = judging_p_value(outcome, i, j);
      }
    }
    chart.statistic = options_.statistic;
    chart.judged_by = outcome.bootstrapped ? "bootstrap" : "F-theory";
    chart.method = std::string(adjustment_name(options_.adjust));
    return chart;
  }

  PairsOptions options_;               // --from and --to as the labels of the periods they name
  RemotePairs* remote_;                // null when no other process tests pairs
  std::exception_ptr remote_failure_;  // what stopped the others
  files::SeriesTable table_;
  PanelSeries series_;
  std::optional<prepare::SeriesPanel> panel_;
  std::optional<Journal> journal_;
  // The threads of the pairs' tests, and then of the outputs.
  std::optional<engine::Executor> executor_;
  std::vector<PairRows> results_;         // the pairs finished, in order
  std::optional<PairSchedule> schedule_;  // of the pairs' tests, on executor_
  // Cancelled by a stop signal; the schedule's token is cancelled by it too,
  // and by a failed pair or the end of the run.
  engine::CancelToken signal_{driver::stop_signal()};
};

}  // namespace

std::string stop_place(int finished, int total) {
  return "after " + std::to_string(finished) + " of " + std::to_string(total) +
         " pairs; quorvantelis-pairs --resume with the same options goes on from there";
}

PairFailure failure_status(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const PairFailure& e) {
    return e;
  } catch (const driver::RunStopped& e) {
    return {e.status, e.reason};
  } catch (const prepare::PrepareError& e) {
    return {kInputError, e.what()};
  } catch (const files::InputError& e) {
    return {kInputError, e.what()};
  } catch (const api::TestError& e) {
    return {kInputError, e.what()};
  } catch (const report::OutputError& e) {
    return {kOutputError, e.what()};
  } catch (const std::bad_alloc&) {
    return {kOutOfMemory, "out of memory"};
  } catch (const engine::ThreadStartError& e) {
    return {kOutOfMemory, std::string("out of memory: ") + e.what() + "; give fewer --threads"};
  }
}

int run_pairs(const PairsOptions& options, RemotePairs* remote) {
  return PairsRun(options, remote).go();
}

}  // namespace pairs
