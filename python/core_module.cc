// quorvantelis._core: the in-process tests for Python, the interpreter free while they run.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "embed/granger.h"
#include "embed/option_arguments.h"
#include "embed/pairs_result_columns.h"
#include "embed/pairs_table.h"
#include "embed/paper_table.h"
#include "embed/results_chart.h"
#include "embed/user_error.h"
#include "engine/cancel_token.h"
#include "files/precision_name.h"
#include "plot/chart_raster.h"
#include "plot/plot_options.h"
#include "prepare/period_labels.h"
#include "table/table_options.h"

namespace py = pybind11;

namespace {

// How often the waiting caller looks for a signal, such as Ctrl-C's.
constexpr std::chrono::milliseconds kSignalLook(50);

// `work(cancel)` on a thread of its own while the calling thread, the
// interpreter released, looks for signals: a handler that raises
// (KeyboardInterrupt) cancels the work, and once it has stopped the call
// raises that exception.
template <class Work>
auto interruptible(Work work) -> decltype(work(nullptr)) {
  // Declared before the future on purpose. The future from std::async waits for its task when
  // destroyed, and it is destroyed first, so the token outlives the thread that reads it on every
  // way out.
  engine::CancelToken cancel;
  auto done = std::async(std::launch::async, [&] { return work(&cancel); });
  {
    // Other Python threads can run from here on. The work runs without the interpreter lock, so a
    // callable passed in must not touch Python objects.
    py::gil_scoped_release free;
    // wait_for returns as soon as the work ends, so the interval delays only the answer to a
    // signal, not the result.
    while (done.wait_for(kSignalLook) != std::future_status::ready) {
      py::gil_scoped_acquire held;
      // Needs the interpreter lock, which is why it is taken again for each look. Python runs
      // signal handlers on its main thread only, so a call made from another thread is not
      // interrupted by this.
      if (PyErr_CheckSignals() != 0) {
        // Cancelling only asks the work to stop. The wait after it is needed because the work
        // refers to variables of the caller, which vanish once the exception leaves; the lock is
        // released meanwhile so that other Python threads go on.
        cancel.cancel();
        {
          py::gil_scoped_release again;
          done.wait();
        }
        // Takes up the exception the handler left pending, which needs the interpreter lock;
        // `held` still has it here.
        throw py::error_already_set();
      }
    }
  }
  // Rethrows on the calling thread whatever the work threw. The lock is held again by now, so the
  // exception can be turned into a Python one.
  return done.get();
}

numeric::Precision precision_named(const std::string& name) {
  const std::optional<numeric::Precision> precision = files::precision_named(name);
  if (!precision)
    throw py::value_error("precision is \"single\" or \"double\", not \"" + name + "\"");
  return *precision;
}

std::vector<double> values_of(
    const py::array_t<double, py::array::c_style | py::array::forcecast>& a) {
  // The array type has already made the data contiguous doubles, converting other number types,
  // but it accepts any number of dimensions. A 2-D array would otherwise be flattened silently
  // into one long series.
  if (a.ndim() != 1) throw py::value_error("a series is a 1-D array of numbers");
  // A copy, so that the work can read it without the interpreter lock and later changes to the
  // Python array do not reach it.
  return {a.data(), a.data() + a.size()};
}

embed::SeriesColumns series_columns(const std::vector<std::string>& names, const py::list& values,
                                    const std::string& date_name,
                                    const std::vector<std::string>& dates) {
  // Everything is copied into C++ containers while the interpreter lock is held; the callers
  // release it only after this returns.
  embed::SeriesColumns columns;
  columns.names = names;
  for (const py::handle& series : values) {
    columns.values.push_back(
        values_of(py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(series)));
  }
  columns.date_name = date_name;
  columns.dates = dates;
  return columns;
}

// Leaves `cancel` as RunSettings sets it; the callers that run through interruptible put their
// token in afterwards.
embed::RunSettings settings(int threads, bool verbose) {
  embed::RunSettings s;
  s.threads = threads;
  s.verbose = verbose;
  return s;
}

template <class Number>
py::array_t<Number> array_of(const std::vector<Number>& values) {
  // Given no owner for the data, the array copies it, so the vector may go once this returns.
  return py::array_t<Number>(static_cast<py::ssize_t>(values.size()), values.data());
}

// pairs_results.csv's columns by name, in its order: arrays of its numbers,
// lists of its texts.
py::dict result_columns(const embed::PairsResultColumns& c) {
  py::dict columns;
  columns["dependent"] = py::cast(c.dependent);
  columns["cause"] = py::cast(c.cause);
  columns["window"] = array_of(c.window);
  columns["first"] = array_of(c.first);
  columns["last"] = array_of(c.last);
  columns["statistic"] = py::cast(c.statistic);
  columns["value"] = array_of(c.value);
  columns["p_bootstrap"] = array_of(c.p_bootstrap);
  columns["p_theory"] = array_of(c.p_theory);
  columns["p_bootstrap_adjusted"] = array_of(c.p_bootstrap_adjusted);
  columns["p_theory_adjusted"] = array_of(c.p_theory_adjusted);
  columns["note"] = py::cast(c.note);
  return columns;
}

// The options every preparation shares, as the Python layer names them.
template <class Options>
void bind_sample_options(py::class_<Options>& c) {
  // One template binds both option types, so each must have every field named here. Fields that
  // are standard containers cross to Python by copy: assigning a new list sets the option, while
  // appending to the list read from it does not.
  c.def(py::init<>())
      .def_readwrite("dependent", &Options::dependent)
      .def_readwrite("causes", &Options::causes)
      .def_readwrite("exog", &Options::exog)
      .def_readwrite("lags", &Options::lags)
      .def_readwrite("cause_lags", &Options::cause_lags)
      .def_readwrite("constant", &Options::constant)
      .def_readwrite("date", &Options::date)
      .def_readwrite("window", &Options::window)
      .def_readwrite("numsim", &Options::numsim)
      .def_readwrite("wild", &Options::wild)
      .def_readwrite("seed", &Options::seed)
      .def_readwrite("mindf", &Options::mindf)
      .def_readwrite("lags_from_draws", &Options::lags_from_draws)
      .def_property(
          "precision",
          [](const Options& o) { return std::string(files::precision_name(o.precision)); },
          [](Options& o, const std::string& name) { o.precision = precision_named(name); });
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The C++ core of quorvantelis; use the package's functions.";
  // A UserError raised by any bound function becomes a ValueError with its text. Other exceptions
  // leave this catch and go on to pybind11's remaining translators.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const embed::UserError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });

  py::class_<prepare::PrepareOptions> prepare_options(m, "PrepareOptions");
  bind_sample_options(prepare_options);
  py::class_<pairs::PairsOptions> pairs_options(m, "PairsOptions");
  bind_sample_options(pairs_options);
  pairs_options.def_readwrite("series_names", &pairs::PairsOptions::series_names)
      .def_property(
          "adjust",
          [](const pairs::PairsOptions& o) {
            // The enum itself is not registered with Python, so it crosses as its name in both
            // directions.
            return std::string(pairs::adjustment_name(o.adjust));
          },
          [](pairs::PairsOptions& o, const std::string& name) {
            const std::optional<pairs::Adjustment> a = pairs::adjustment_named(name);
            // Checked before the assignment, so a wrong name leaves the option as it was.
            if (!a)
              throw py::value_error("adjust is bh, holm, bonferroni or none, not \"" + name + "\"");
            o.adjust = *a;
          });

  // Python can read an outcome but not construct one or set its fields; it gets them from the test
  // functions and hands them back to chart_svg and paper_table.
  py::class_<embed::TestOutcome>(m, "TestOutcome")
      .def_readonly("results_text", &embed::TestOutcome::results_text)
      .def_readonly("report", &embed::TestOutcome::report)
      .def_readonly("coefficients_text", &embed::TestOutcome::coefficients_text)
      .def_readonly("parameters", &embed::TestOutcome::parameters)
      .def_readonly("names_file", &embed::TestOutcome::names_file)
      .def_readonly("design", &embed::TestOutcome::design)
      .def_readonly("labels", &embed::TestOutcome::labels)
      .def_readonly("warnings", &embed::TestOutcome::warnings)
      .def_readonly("usual_f", &embed::TestOutcome::usual_f)
      .def_readonly("p_theory", &embed::TestOutcome::p_theory)
      .def_readonly("p_bootstrap", &embed::TestOutcome::p_bootstrap)
      .def_property_readonly("precision", [](const embed::TestOutcome& o) {
        return std::string(files::precision_name(o.precision));
      });

  m.def(
      "granger",
      [](const std::vector<std::string>& names, const py::list& values,
         const std::string& date_name, const std::vector<std::string>& dates,
         const prepare::PrepareOptions& options, int threads, bool verbose) {
        // Reads Python objects, so it must come before either branch lets go of the interpreter
        // lock.
        const embed::SeriesColumns columns = series_columns(names, values, date_name, dates);
        // This branch sets no cancel token and looks for no signals, so a Ctrl-C is acted on only
        // after the call is over.
        if (options.numsim == 0) {
          // Two fits a sample and no generated sample to stop between: run
          // at once, without a thread to wait on.
          py::gil_scoped_release free;
          return embed::granger(columns, options, settings(threads, verbose));
        }
        // Capturing by reference is sound because interruptible does not leave, by return or by
        // exception, until the work has ended.
        return interruptible([&](const engine::CancelToken* cancel) {
          embed::RunSettings s = settings(threads, verbose);
          s.cancel = cancel;
          return embed::granger(columns, options, s);
        });
      },
      py::arg("names"), py::arg("values"), py::arg("date_name"), py::arg("dates"),
      py::arg("options"), py::arg("threads"), py::arg("verbose"));

  m.def(
      "run_design",
      [](const py::array_t<double, py::array::c_style | py::array::forcecast>& y,
         const py::list& x_columns, const std::vector<std::string>& names, int numlag, int numcause,
         const prepare::PrepareOptions& options, int threads, bool verbose) {
        api::TestDesign design;
        design.y = values_of(y);
        for (const py::handle& column : x_columns) {
          const std::vector<double> v = values_of(
              py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(column));
          // The columns are laid end to end: two columns of three values become a1 a2 a3 b1 b2 b3.
          // Their order must match `names`, which is passed on as given.
          design.x.insert(design.x.end(), v.begin(), v.end());
        }
        design.names = names;
        design.numlag = numlag;
        design.numcause = numcause;
        return interruptible([&](const engine::CancelToken* cancel) {
          embed::RunSettings s = settings(threads, verbose);
          s.cancel = cancel;
          return embed::run_design(design, options, s);
        });
      },
      py::arg("y"), py::arg("x_columns"), py::arg("names"), py::arg("numlag"), py::arg("numcause"),
      py::arg("options"), py::arg("threads"), py::arg("verbose"));

  m.def(
      "pairs",
      [](const std::vector<std::string>& names, const py::list& values,
         const std::string& date_name, const std::vector<std::string>& dates,
         const pairs::PairsOptions& options, int threads, bool verbose) {
        const embed::SeriesColumns columns = series_columns(names, values, date_name, dates);
        // Only C++ tables come out of the worker thread.
        const embed::PairsTables tables = interruptible([&](const engine::CancelToken* cancel) {
          embed::RunSettings s = settings(threads, verbose);
          s.cancel = cancel;
          return embed::pairs_tables(columns, options, s);
        });
        // The dict and arrays are made here, after the wait, because building Python objects needs
        // the interpreter lock. Python receives a pair: the results by column, then the summary.
        return py::make_tuple(result_columns(embed::pairs_result_columns(tables.results)),
                              tables.summary);
      },
      py::arg("names"), py::arg("values"), py::arg("date_name"), py::arg("dates"),
      py::arg("options"), py::arg("threads"), py::arg("verbose"));

  m.def("chart_svg", &embed::results_chart_svg, py::arg("outcome"), py::arg("statistics"),
        py::arg("title"));
  // The two functions of this name are overloads, and pybind11 picks by the type of `options`. The
  // object is taken by reference, so the arguments are written into the caller's own options and
  // nothing is returned.
  m.def(
      "read_option_arguments",
      [](prepare::PrepareOptions& options, const std::vector<std::string>& arguments) {
        embed::read_option_arguments(options, arguments, embed::kPrepareProgram);
      },
      py::arg("options"), py::arg("arguments"));
  m.def(
      "read_option_arguments",
      [](pairs::PairsOptions& options, const std::vector<std::string>& arguments) {
        embed::read_option_arguments(options, arguments, "quorvantelis-pairs");
      },
      py::arg("options"), py::arg("arguments"));
  m.def(
      "paper_table",
      [](const embed::TestOutcome& outcome, const std::string& format,
         const std::vector<std::string>& statistics) {
        table::Format f;
        // The module's translator knows embed::UserError alone, so an unknown format name is
        // turned into a ValueError here.
        try {
          f = table::format_named(format);
        } catch (const table::UsageError& e) {
          throw py::value_error(e.what());
        }
        return embed::paper_table(outcome, f, statistics);
      },
      py::arg("outcome"), py::arg("format"), py::arg("statistics"));
  // Lets the Python side ask whether PNG and PDF can be made before it calls rendered_chart.
  m.def("renders_raster", &plot::renders_raster);
  m.def(
      "rendered_chart",
      [](const std::string& svg, const std::string& format) {
        const std::optional<plot::ChartFormat> f = plot::format_named(format);
        // SVG is a known format but is refused, since the input is already one. This test comes
        // before the one for the build, so a mistyped format is reported as such even where
        // nothing can be rendered.
        if (!f || *f == plot::ChartFormat::kSvg)
          throw py::value_error("a chart renders as png or pdf, not \"" + format + "\"");
        if (!plot::renders_raster())
          throw py::value_error("this build renders no " + format + ": it has no librsvg");
        // Image data is not text: returned as a plain C++ string it would be decoded as UTF-8 and
        // could fail.
        return py::bytes(plot::rendered_chart(svg, *f));
      },
      py::arg("svg"), py::arg("format"));
  m.def("looks_like_dates", &prepare::looks_like_dates, py::arg("name"));
}
