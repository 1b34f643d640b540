// Parameter records, their echo lines and the checks that stop a run.
#include "driver/parameters.h"

#include <charconv>
#include <string>

namespace driver {
namespace {

using report::Layout;
using report::RecordWriter;

void stop(RecordWriter& report, const char* layout) {
  report.write(Layout(layout), {});
  throw RunStopped{1};
}

void check_numsim(RecordWriter& report, const RunParameters& p) {
  if (p.numsim < 1) stop(report, R"(" number of simulations must be at least 1")");
}

// Each sample part must leave the regressors a non-negative number of
// degrees of freedom; a negative mindf would put split points outside the
// sample.
void check_mindf(RecordWriter& report, const RunParameters& p) {
  if (p.mindf < 0) stop(report, R"(" minimum number of dfs must not be negative")");
}

// The restricted model omits the last numcause columns, which must be
// explanatory variables: at least one, and not more than there are.
void check_numcause(RecordWriter& report, const RunParameters& p) {
  if (p.numcause < 1 || p.numcause > p.numvarreadin) {
    stop(report,
         R"(" number of putative causing variables must be 1 to the number of explanatory variables")");
  }
}

// iwild stops the run after its echo line, with no message of its own.
void check_iwild(RecordWriter&, const RunParameters& p) {
  if (p.iwild != 0 && p.iwild != 1) throw RunStopped{1};
}

// The parameters whose echo follows the same rule, a label of 40 columns and
// the value as I5, each with the check made right after its echo line.
struct EchoedRecord {
  std::int32_t RunParameters::*field;
  const char* name;
  const char* layout;
  void (*check)(RecordWriter&, const RunParameters&);
};

void read_echoed(InputFile& file, RecordWriter& report, RunParameters& p, const EchoedRecord& r) {
  p.*r.field = read_parameter_record(file, r.name);
  report.write(Layout(r.layout), {p.*r.field});
  if (r.check != nullptr) r.check(report, p);
}

void read_iseed(InputFile& file, RecordWriter& report, RunParameters& p) {
  p.iseed = read_parameter_record(file, "iseed");
  if (p.iseed <= 0) {
    report.write(Layout(R"("random number generator seed, ", I5, " must be positive integer")"),
                 {p.iseed});
    throw RunStopped{1};
  }
  report.write(Layout(R"("seed for unit normal generator        = ", I5)"), {p.iseed});
}

void read_ilagdep(InputFile& file, RecordWriter& report, RunParameters& p) {
  p.ilagdep = read_parameter_record(file, "ilagdep");
  report.write(Layout(R"("parameter ilagdep                     = ", I5)"), {p.ilagdep});
  if (p.ilagdep == 1) {
    report.write(Layout(R"(5X, "--> Starting data used for lagged depe", "ndent variables in generated samples.", /)"), {});
  } else if (p.ilagdep == 0) {
    report.write(Layout(R"(5X, "--> Bootstrap used generating lagged depe", "ndent variables in generated samples.", /)"), {});
  } else {
    stop(report, R"("parameter ilagdep must be either 0 or 1. ")");
  }
}

void check_after_records(RecordWriter& report, const RunParameters& p) {
  if (p.n > mw) stop(report, R"(" need to increase dimension parameter mw")");
  if (p.numlag < 0) stop(report, R"(" A negative value of numlag was read in.")");
  if (static_cast<std::int64_t>(p.n) * p.numlag >= 3000) {
    report.write(Layout(R"(/, /, "WARNING!", /, "The random number generator (irand) used here to ", "to pick random integers in [1, n] for use in ", /, "bootstrapping the lagged dependent variable(s) is", " not suitable for values of n*numlag much", /, " larger than 3000.", /, /)"), {});
  }
}

}  // namespace

std::int32_t read_parameter_record(InputFile& file, const char* field) {
  std::string line;
  if (!file.next_line(line)) file.fail_at_end(std::string("the record of ") + field);
  std::string digits;
  for (char c : line.substr(0, 5)) {
    if (c != ' ') digits.push_back(c);
  }
  if (digits.empty()) return 0;
  const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
  const char* last = digits.data() + digits.size();
  std::int32_t value = 0;
  auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last || first == last || *first == '+') {
    file.fail(std::string("columns 1 to 5 hold no integer for ") + field + ": '" +
              line.substr(0, 5) + "'");
  }
  return value;
}

void read_parameters(InputFile& file, RecordWriter& report, RunParameters& p) {
  static const EchoedRecord kFirstRecords[] = {
      {&RunParameters::n, "n", R"("sample length                         = ", I5)", nullptr},
      {&RunParameters::numvarreadin, "numvarreadin", R"("number of explanatory variables       = ", I5)", nullptr},
      {&RunParameters::numlag, "numlag", R"("number of lagged dependent variables  = ", I5)", nullptr},
      {&RunParameters::numcause, "numcause", R"("number of putative causing variables  = ", I5)", check_numcause},
      {&RunParameters::numsim, "numsim", R"("number of simulations used            = ", I5)", check_numsim},
      {&RunParameters::numsimprint, "numsimprint", R"("number of simulations printed         = ", I5)", nullptr},
      {&RunParameters::numdataprint, "numdataprint", R"("number of sample data printed         = ", I5)", nullptr},
      {&RunParameters::iwild, "iwild", R"("wild (1) vs ordinary (0) bootstrap    = ", I5)", check_iwild},
      {&RunParameters::mindf, "mindf", R"("minimum number of dfs in either model = ", I5)", check_mindf},
  };
  for (const EchoedRecord& record : kFirstRecords) read_echoed(file, report, p, record);
  read_iseed(file, report, p);
  read_ilagdep(file, report, p);
  check_after_records(report, p);
}

void read_lengthwindow(InputFile& parameters, report::RecordWriter& report, RunParameters& p) {
  p.lengthwindow = read_parameter_record(parameters, "lengthwindow");
  report.write(Layout(R"(/, /, /, "parameter lengthwindow                = ", I5)"), {p.lengthwindow});
  if (p.lengthwindow <= 0) {
    report.write(Layout(R"(5X, "--> lengthwindow set too small", /)"), {});
    throw RunStopped{1};
  }
  if (p.lengthwindow > p.n) {
    // The way to ask for the full sample alone: a finished run, not a failure.
    report.write(Layout(R"(5X, "--> lengthwindow exceeds sample length,", /, 5X, "    so no windowing is done, nor csv file", /, 5X, "    created.", /)"), {});
    throw RunStopped{0};
  }
}

void set_window_split_points(report::RecordWriter& report, RunParameters& p) {
  p.taumin = p.numreg + p.mindf;
  p.taumax = p.lengthwindow - p.mindf - p.numreg;
  p.nsplit = p.taumax - p.taumin + 1;
  report.write(Layout(R"("   -->  tau is in interval [", I5, " , ", I5, "] ", "for each window")"),
               {p.taumin, p.taumax});
  report.write(Layout(R"("   -->  number of sample splits is ", I5, " for each window")"), {p.nsplit});
  if (p.nsplit <= 0) throw RunStopped{1};
  fill_weights(p);
}

void fill_weights(RunParameters& p) {
  // 1 over the single-precision count of the split points.
  float count = 0.0f;
  for (std::int32_t i = 0; i < p.nsplit; ++i) count += 1.0f;
  for (std::int32_t tau = p.taumin; tau <= p.taumax; ++tau) p.weight[tau] = 1.0f / count;
}

void set_up_split_points(RecordWriter& report, RunParameters& p) {
  p.numreg = p.numvarreadin + p.numlag;
  if (p.numreg >= numeric::kMaxColumns) stop(report, R"(" need to increase dimension parameter mxlaglim")");
  p.taumin = p.numreg + p.mindf;
  p.taumax = p.n - p.mindf - p.numreg;
  p.nsplit = p.taumax - p.taumin + 1;
  report.write(Layout(R"("   -->  tau is in interval [", I5, " , ", I5, "] ")"), {p.taumin, p.taumax});
  report.write(Layout(R"("   -->  number of sample splits is ", I5)"), {p.nsplit});
  if (p.nsplit <= 0) throw RunStopped{1};
  if (p.nsplit % 2 == 0) {
    report.write(Layout(R"~(10X, " (number of splits is even)")~"), {});
  } else {
    report.write(Layout(R"~(10X, " (number of splits is odd)")~"), {});
  }
  fill_weights(p);
}

}  // namespace driver
