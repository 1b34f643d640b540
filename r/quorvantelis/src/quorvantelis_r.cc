// The package's entry points: the in-process tests for R, R's thread free to look for interrupts.
#include <Rcpp.h>

#include <optional>
#include <string>
#include <vector>

#include "csv_frame.h"
#include "embed/granger.h"
#include "embed/pairs_table.h"
#include "embed/paper_table.h"
#include "embed/results_chart.h"
#include "embed/user_error.h"
#include "engine/thread_pool.h"
#include "files/precision_name.h"
#include "files/results_table.h"
#include "interruptible.h"
#include "run_options.h"

namespace {

using Outcome = Rcpp::XPtr<embed::TestOutcome>;

// The settings only borrow `cancel`. The token lives in interruptible's frame, so they must not be
// kept beyond the work they are made for.
embed::RunSettings run_settings(int threads, bool verbose, const engine::CancelToken* cancel) {
  embed::RunSettings settings;
  settings.threads = threads;
  settings.verbose = verbose;
  settings.cancel = cancel;
  return settings;
}

// `work` with a user's mistake as an R error of the program's line.
template <class Work>
auto as_r_errors(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const embed::UserError& e) {
    Rcpp::stop(e.what());
  }
}

Rcpp::List outcome_list(embed::TestOutcome outcome) {
  // The fields are copied into R's list before the outcome is moved into the external pointer
  // below; the other order would read moved-from strings and vectors.
  Rcpp::List list = Rcpp::List::create(
      Rcpp::Named("results_text") = outcome.results_text, Rcpp::Named("report") = outcome.report,
      Rcpp::Named("design") = outcome.design, Rcpp::Named("labels") = outcome.labels,
      Rcpp::Named("warnings") = outcome.warnings, Rcpp::Named("usual_f") = outcome.usual_f,
      Rcpp::Named("p_theory") = outcome.p_theory, Rcpp::Named("p_bootstrap") = outcome.p_bootstrap,
      Rcpp::Named("coefficients_text") = outcome.coefficients_text,
      Rcpp::Named("precision") = std::string(files::precision_name(outcome.precision)));
  // The chart is drawn from the outcome itself, kept for as long as R holds the result.
  list["outcome"] = Outcome(new embed::TestOutcome(std::move(outcome)), true);
  // R now owns the moved outcome through the pointer, whose finalizer deletes it once R has
  // collected the result.
  return list;
}

}  // namespace

// [[Rcpp::export(.qv_granger)]]
Rcpp::List qv_granger_core(Rcpp::List values, std::string date_name, std::vector<std::string> dates,
                           Rcpp::List options, int threads, bool verbose) {
  // The R arguments become plain C++ values here, before the worker starts, because the worker
  // must not touch R's memory.
  const embed::SeriesColumns columns = quorvantelis_r::series_columns(values, date_name, dates);
  prepare::PrepareOptions prepare_options;
  quorvantelis_r::read_sample_options(options, prepare_options);
  // The calls nest in a fixed order: the worker computes, interruptible hands its result or
  // exception back to this thread, as_r_errors translates a user's mistake, and only then does
  // outcome_list build R objects.
  return outcome_list(as_r_errors([&] {
    return quorvantelis_r::interruptible([&](const engine::CancelToken* cancel) {
      // Capturing by reference works because interruptible does not return or throw before the
      // worker has ended.
      return embed::granger(columns, prepare_options, run_settings(threads, verbose, cancel));
    });
  }));
}

// [[Rcpp::export(.qv_pairs)]]
Rcpp::List qv_pairs_core(Rcpp::List values, std::string date_name, std::vector<std::string> dates,
                         Rcpp::List options, int threads, bool verbose) {
  const embed::SeriesColumns columns = quorvantelis_r::series_columns(values, date_name, dates);
  // An unknown option name stops here, before a thread is started.
  const pairs::PairsOptions pairs_options = quorvantelis_r::pairs_options(options);
  const embed::PairsTables tables = as_r_errors([&] {
    return quorvantelis_r::interruptible([&](const engine::CancelToken* cancel) {
      return embed::pairs_tables(columns, pairs_options, run_settings(threads, verbose, cancel));
    });
  });
  return Rcpp::List::create(Rcpp::Named("results") = tables.results,
                            Rcpp::Named("summary") = tables.summary);
}

// [[Rcpp::export(.qv_chart_svg)]]
std::string qv_chart_svg(SEXP outcome, std::vector<std::string> statistics,
                         Rcpp::Nullable<std::string> title) {
  const Outcome held(outcome);
  // An external pointer comes back null when a saved result is loaded again, since the address
  // means nothing in another session. get() returns that null without an error, which leaves room
  // for a message telling the user what to do.
  if (held.get() == nullptr)
    Rcpp::stop("the result was not made in this session: run the test again to draw it");
  // NULL means no heading given, which stays distinct from an empty heading.
  const std::optional<std::string> heading =
      title.isNull() ? std::nullopt : std::optional<std::string>(Rcpp::as<std::string>(title));
  // Drawing runs on R's own thread without interruptible, so no interrupt is looked for until it
  // is done.
  return as_r_errors([&] { return embed::results_chart_svg(*held, statistics, heading); });
}

// [[Rcpp::export(.qv_paper_table)]]
std::string qv_paper_table(SEXP outcome, std::vector<std::string> statistics) {
  const Outcome held(outcome);
  // Dereferencing a null `held` raises Rcpp's own error, so a result from another session stops
  // here too.
  return as_r_errors([&] { return embed::paper_table(*held, table::Format::kCsv, statistics); });
}

// [[Rcpp::export(.qv_read_table)]]
Rcpp::DataFrame qv_read_table(std::string text) { return quorvantelis_r::csv_frame(text); }

// [[Rcpp::export(.qv_shortest_text)]]
std::vector<std::string> qv_shortest_text(std::vector<double> values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  // One text for each value, in the same order, so the result lines up with the R vector passed
  // in.
  for (const double v : values) texts.push_back(files::shortest_text(v));
  return texts;
}

// [[Rcpp::export(.qv_available_cpus)]]
int qv_available_cpus() { return engine::available_cpus(); }
