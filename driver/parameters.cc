// Parameter records, their echo lines and the checks that stop a run.
#include "driver/parameters.h"

#include <charconv>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/split_weights.h"

namespace driver {
namespace {

using report::Layout;
using report::RecordWriter;

// "FILE: line N: what" for record `record`: the reason of a stop.
std::string at_record(const RunParameters& p, Record record, std::string_view what) {
  // The number is the line the record was read from, so the record must have been read before this
  // is called.
  return p.file + ": line " + std::to_string(p.record_line[record]) + ": " + std::string(what);
}

// Gives, for example, "numsim must be at least 1, not 0".
std::string rule_broken(std::string_view rule, std::int32_t value) {
  return std::string(rule) + ", not " + std::to_string(value);
}

// The report line goes out before the throw, since nothing after the throw writes to the report.
// Status 1 is kParameterError.
[[noreturn]] void stop(RecordWriter& report, const char* layout, std::string reason) {
  report.write(Layout(layout), {});
  throw RunStopped{1, std::move(reason)};
}

void check_numsim(RecordWriter& report, const RunParameters& p) {
  if (p.numsim < 1) {
    stop(report, R"(" number of simulations must be at least 1")",
         at_record(p, kRecordNumsim, rule_broken("numsim must be at least 1", p.numsim)));
  }
}

// Each sample part must leave the regressors a non-negative number of
// degrees of freedom; a negative mindf would put split points outside the
// sample.
void check_mindf(RecordWriter& report, const RunParameters& p) {
  if (p.mindf < 0) {
    stop(report, R"(" minimum number of dfs must not be negative")",
         at_record(p, kRecordMindf, rule_broken("mindf must be 0 or more", p.mindf)));
  }
}

// The restricted model omits the last numcause columns, which must be
// explanatory variables: at least one, and not more than there are.
void check_numcause(RecordWriter& report, const RunParameters& p) {
  // numvarreadin comes earlier in the file, so it is known here. This check bounds it too: with
  // numvarreadin 0 or less no value of numcause passes.
  if (p.numcause < 1 || p.numcause > p.numvarreadin) {
    stop(
        report,
        R"(" number of putative causing variables must be 1 to the number of explanatory variables")",
        at_record(
            p, kRecordNumcause,
            rule_broken("numcause must be 1 to numvarreadin (" + std::to_string(p.numvarreadin) +
                            " on line " + std::to_string(p.record_line[kRecordNumvarreadin]) + ")",
                        p.numcause)));
  }
}

// iwild stops the run after its echo line, with no message of its own.
void check_iwild(RecordWriter&, const RunParameters& p) {
  // Throws directly rather than through stop(), which would add a line to the report.
  if (p.iwild != 0 && p.iwild != 1) {
    throw RunStopped{1, at_record(p, kRecordIwild, rule_broken("iwild must be 0 or 1", p.iwild))};
  }
}

// iseed's echo line tells the rule when the seed breaks it.
void echo_iseed(RecordWriter& report, const RunParameters& p) {
  // Writes the echo itself, as its step has no echo layout: the value appears once, either in the
  // plain line or in the one telling the rule.
  if (p.iseed <= 0) {
    report.write(Layout(R"("random number generator seed, ", I5, " must be positive integer")"),
                 {p.iseed});
    throw RunStopped{1,
                     at_record(p, kRecordIseed, rule_broken("iseed must be at least 1", p.iseed))};
  }
  report.write(Layout(R"("seed for unit normal generator        = ", I5)"), {p.iseed});
}

// Both accepted values write a line that tells which data start the generated samples; other
// values stop the run.
void check_ilagdep(RecordWriter& report, const RunParameters& p) {
  if (p.ilagdep == 1) {
    report.write(
        Layout(
            R"(5X, "--> Starting data used for lagged depe", "ndent variables in generated samples.", /)"),
        {});
  } else if (p.ilagdep == 0) {
    report.write(
        Layout(
            R"(5X, "--> Bootstrap used generating lagged depe", "ndent variables in generated samples.", /)"),
        {});
  } else {
    stop(report, R"("parameter ilagdep must be either 0 or 1. ")",
         at_record(p, kRecordIlagdep, rule_broken("ilagdep must be 0 or 1", p.ilagdep)));
  }
}

// Above n, the way to ask for the full sample alone: no window is tested.
void check_lengthwindow(RecordWriter& report, const RunParameters& p) {
  if (p.lengthwindow <= 0) {
    stop(report, R"(5X, "--> lengthwindow set too small", /)",
         at_record(p, kRecordLengthwindow,
                   rule_broken("lengthwindow must be at least 1", p.lengthwindow)));
  }
  // Not a stop: the line is written and read_lengthwindow then returns false. A length equal to n
  // passes without a line and counts as windowing.
  if (p.lengthwindow > p.n) {
    report.write(
        Layout(
            R"(5X, "--> lengthwindow exceeds sample length,", /, 5X, "    so no windowing is done, nor csv file", /, 5X, "    created.", /)"),
        {});
  }
}

// A parameter record as a run takes it: read, echoed in the report (a label
// and the value as I5, unless the check writes its own echo), then checked.
struct RecordStep {
  Record record;
  // Null when the check writes its own echo, as for iseed.
  const char* echo;
  // Null when the value alone decides nothing here; n and numlag are checked in
  // check_after_records, numvarreadin by way of numcause and numreg.
  void (*check)(RecordWriter&, const RunParameters&);
};

// Every record, in file order.
constexpr RecordStep kRecordSteps[] = {
    {kRecordN, R"("sample length                         = ", I5)", nullptr},
    {kRecordNumvarreadin, R"("number of explanatory variables       = ", I5)", nullptr},
    {kRecordNumlag, R"("number of lagged dependent variables  = ", I5)", nullptr},
    {kRecordNumcause, R"("number of putative causing variables  = ", I5)", check_numcause},
    {kRecordNumsim, R"("number of simulations used            = ", I5)", check_numsim},
    {kRecordNumsimprint, R"("number of simulations printed         = ", I5)", nullptr},
    {kRecordNumdataprint, R"("number of sample data printed         = ", I5)", nullptr},
    {kRecordIwild, R"("wild (1) vs ordinary (0) bootstrap    = ", I5)", check_iwild},
    {kRecordMindf, R"("minimum number of dfs in either model = ", I5)", check_mindf},
    {kRecordIseed, nullptr, echo_iseed},
    {kRecordIlagdep, R"("parameter ilagdep                     = ", I5)", check_ilagdep},
    {kRecordLengthwindow, R"(/, /, /, "parameter lengthwindow                = ", I5)",
     check_lengthwindow},
};

// read_lengthwindow finds its step by this index, so a step added, dropped or moved in a way that
// shifts it fails to compile.
static_assert(std::size(kRecordSteps) == 12 &&
              kRecordSteps[kRecordLengthwindow - kRecordN].record == kRecordLengthwindow);

// Read, echo, check, in this order: a value that stops the run has already been shown in the
// report above the message.
void take_record(InputFile& file, RecordWriter& report, RunParameters& p, const RecordStep& step,
                 InputWarnings& warnings) {
  files::read_record(file, p, step.record, warnings);
  if (step.echo != nullptr) {
    report.write(Layout(step.echo), {p.*files::parameter_record(step.record).field});
  }
  if (step.check != nullptr) step.check(report, p);
}

// Runs once records 1 to 11 are echoed, so a bad n or numlag stops the run only after their lines
// are in the report.
void check_after_records(RecordWriter& report, const RunParameters& p) {
  if (p.n > mw) {
    stop(report, R"(" need to increase dimension parameter mw")",
         at_record(p, kRecordN, rule_broken("n must be at most " + std::to_string(mw), p.n)));
  }
  if (p.numlag < 0) {
    stop(report, R"(" A negative value of numlag was read in.")",
         at_record(p, kRecordNumlag, rule_broken("numlag must be 0 or more", p.numlag)));
  }
  // Widened first, as the product of two 32-bit values could overflow. With numlag 5 the warning
  // starts at n = 600 (3000) and is absent at 599 (2995); the run goes on either way.
  if (static_cast<std::int64_t>(p.n) * p.numlag >= 3000) {
    report.write(
        Layout(
            R"(/, /, "WARNING!", /, "The random number generator (irand) used here to ", "to pick random integers in [1, n] for use in ", /, "bootstrapping the lagged dependent variable(s) is", " not suitable for values of n*numlag much", /, " larger than 3000.", /, /)"),
        {});
  }
}

// The reason of a stop for want of split points: the sample, of `length`
// periods, is shorter than the 2 (numreg + mindf) that one split needs.
std::string no_split_point(const RunParameters& p, Record record, std::string_view name,
                           std::int32_t length, std::string_view where) {
  // taumin is numreg + mindf. With numreg 4 and mindf 10 the least length is 28: there tau runs
  // from 14 to 14, one split, while 27 gives 14 to 13, none.
  const std::int64_t least = 2 * static_cast<std::int64_t>(p.taumin);
  return at_record(p, record,
                   std::string(name) + " " + std::to_string(length) + " leaves no split point" +
                       std::string(where) + ": tau would run from " + std::to_string(p.taumin) +
                       " to " + std::to_string(p.taumax) + " (numreg " + std::to_string(p.numreg) +
                       ", mindf " + std::to_string(p.mindf) + " on line " +
                       std::to_string(p.record_line[kRecordMindf]) + "); " + std::string(name) +
                       " must be at least 2 (numreg + mindf) = " + std::to_string(least));
}

}  // namespace

void read_parameters(InputFile& file, RecordWriter& report, RunParameters& p,
                     InputWarnings& warnings) {
  // Set before the first record, because each stop's reason begins with this name.
  p.file = file.name();
  for (const RecordStep& step : kRecordSteps) {
    // The last record is left unread; read_lengthwindow takes it from the same file, which is read
    // forward only, so it must be called after this.
    if (step.record == kRecordLengthwindow) break;
    take_record(file, report, p, step, warnings);
  }
  check_after_records(report, p);
}

bool read_lengthwindow(InputFile& parameters, report::RecordWriter& report, RunParameters& p,
                       InputWarnings& warnings) {
  take_record(parameters, report, p, kRecordSteps[kRecordLengthwindow - kRecordN], warnings);
  return p.lengthwindow <= p.n;
}

// Needs numreg from set_up_split_points and a lengthwindow already read. It overwrites taumin,
// taumax, nsplit and the weights, so the full sample's values are gone afterwards.
void set_window_split_points(report::RecordWriter& report, RunParameters& p) {
  p.taumin = p.numreg + p.mindf;
  p.taumax = p.lengthwindow - p.mindf - p.numreg;
  p.nsplit = p.taumax - p.taumin + 1;
  report.write(Layout(R"("   -->  tau is in interval [", I5, " , ", I5, "] ", "for each window")"),
               {p.taumin, p.taumax});
  report.write(Layout(R"("   -->  number of sample splits is ", I5, " for each window")"),
               {p.nsplit});
  // The interval and the count are reported before the stop, so the report shows the empty
  // interval that caused it.
  if (p.nsplit <= 0) {
    throw RunStopped{
        1, no_split_point(p, kRecordLengthwindow, "lengthwindow", p.lengthwindow, " in a window")};
  }
  fill_weights(p);
}

void fill_weights(RunParameters& p) {
  // The weights are indexed by tau itself, so taumax needs taumax + 1 entries: 87 for taumax 86.
  // Both callers have made sure that nsplit is positive.
  const auto entries = static_cast<std::size_t>(p.taumax) + 1;
  // Only grows: a window's smaller taumax keeps the longer vector of the full sample.
  if (p.weight.size() < entries) p.weight.resize(entries, 0.0f);
  engine::fill_split_weights(p.taumin, p.taumax, p.weight);
}

void set_up_split_points(RecordWriter& report, RunParameters& p) {
  p.numreg = p.numvarreadin + p.numlag;
  // Tested before numreg enters the split points; numreg itself must stay below kMaxColumns, so
  // the limit in the message is one less.
  if (p.numreg >= numeric::kMaxColumns) {
    stop(report, R"(" need to increase dimension parameter mxlaglim")",
         at_record(p, kRecordNumvarreadin,
                   rule_broken("numvarreadin + numlag must be at most " +
                                   std::to_string(numeric::kMaxColumns - 1),
                               p.numreg) +
                       " (numvarreadin " + std::to_string(p.numvarreadin) + ", numlag " +
                       std::to_string(p.numlag) + " on line " +
                       std::to_string(p.record_line[kRecordNumlag]) + ")"));
  }
  // With n 100, numreg 4 and mindf 10, tau runs from 14 to 86, both ends included, which makes 73
  // splits.
  p.taumin = p.numreg + p.mindf;
  p.taumax = p.n - p.mindf - p.numreg;
  p.nsplit = p.taumax - p.taumin + 1;
  report.write(Layout(R"("   -->  tau is in interval [", I5, " , ", I5, "] ")"),
               {p.taumin, p.taumax});
  report.write(Layout(R"("   -->  number of sample splits is ", I5)"), {p.nsplit});
  if (p.nsplit <= 0) throw RunStopped{1, no_split_point(p, kRecordN, "n", p.n, "")};
  // nsplit is n - 2 taumin + 1, so it is even just when n is odd.
  if (p.nsplit % 2 == 0) {
    report.write(Layout(R"~(10X, " (number of splits is even)")~"), {});
  } else {
    report.write(Layout(R"~(10X, " (number of splits is odd)")~"), {});
  }
  fill_weights(p);
}

}  // namespace driver
