// Checks of certified comparisons against the exact statistics.
#include "engine/comparison_check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "numeric/order_statistics.h"

namespace engine {
namespace {

// Recomputes a generated sample's statistics exactly and stops the process when the certified row
// would lead to another comparison with the sample's own row. check_comparisons first moves the
// workspace's tally into the process's, then has sample_statistics fill the exact row, and last
// goes through the summary entries and the split points. The mutex guards the process tally, which
// checked_comparisons reads.
std::mutex tally_mutex;
ComparisonTally process_tally;

void add_to(ComparisonTally& total, const ComparisonTally& t) {
  total.split += t.split;
  total.split_decided += t.split_decided;
  total.order += t.order;
  total.order_decided += t.order_decided;
  total.mean += t.mean;
  total.mean_decided += t.mean_decided;
  total.usual += t.usual;
  total.usual_decided += t.usual_decided;
}

std::string statistic_name(const TestScheme& s, int entry) {
  if (entry == kMeanEntry) return "the weighted mean";
  if (entry == kUsualFEntry) return "the in-sample F";
  if (entry >= quantile_entry(0) && entry < quantile_entry(numeric::kNumQuantiles)) {
    // Order statistics lie five percentage points apart: the entry three places after
    // quantile_entry(0) is reported at 15 %.
    const int level = 5 * (entry - quantile_entry(0));
    return "the order statistic at " + std::to_string(level) + " %";
  }
  // This test has no upper limit, so the entries with names of their own are tested before it.
  if (entry >= split_entry(s.taumin))
    return "F(tau = " + std::to_string(entry - split_entry(0)) + ")";
  return "entry " + std::to_string(entry);
}

[[noreturn]] void report_difference(const TestScheme& s, GeneratedLabel label, int entry,
                                    double exact, double certified, double own,
                                    const std::string& what) {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) {
    std::fprintf(stderr,
                 "quorvantelis: comparison check: sample %ld, generated sample %d, %s: exact %.9g, "
                 "certified %.9g, the sample's own %.9g: %s\n",
                 label.sample + 1, label.replication, statistic_name(s, entry).c_str(), exact,
                 certified, own, what.c_str());
    std::fflush(stderr);
  }
  // _Exit runs no destructors and no atexit handlers, so other threads may still be working when
  // the process ends here.
  std::_Exit(kComparisonDiffers);
}

}  // namespace

template <numeric::RealType Real>
void check_comparisons(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                       const Real* own_row, const Real* certified_row,
                       SplitStatsWorkspaceOf<Real>& work, Real* exact_row, GeneratedLabel label) {
  {
    // The lock covers the addition alone, so threads do not wait for each other's exact
    // statistics.
    std::lock_guard<std::mutex> lock(tally_mutex);
    add_to(process_tally, work.comparisons.tally);
  }
  // Without clearing, the next check with this workspace would count these comparisons again.
  work.comparisons.tally = {};
  sample_statistics(design, settings, work, exact_row);
  auto check = [&](int entry) {
    const bool exact_above = exact_row[entry] > own_row[entry];
    const bool certified_above = certified_row[entry] > own_row[entry];
    if (exact_above != certified_above) {
      report_difference(settings, label, entry, exact_row[entry], certified_row[entry],
                        own_row[entry], "the comparisons differ");
    }
  };
  for (int i = 1; i <= kLastSummaryEntry; ++i) {
    if (is_bootstrapped_summary(i)) check(i);
  }
  for (int tau = settings.taumin; tau <= settings.taumax; ++tau) {
    const int entry = split_entry(tau);
    check(entry);
    // A split point whose fits have an aliased column has no F(tau), and
    // its enclosure, of fits that mean nothing, is not used.
    if (!kEncloses<Real> || !work.fits.split_formed(settings, tau)) continue;
    // Enclosures are stored from taumin on: with taumin 20, tau 23 has index 3.
    const numeric::Interval b = work.enclosures.split_bounds[tau - settings.taumin];
    const auto f = static_cast<double>(exact_row[entry]);
    // The containment is negated as a whole so that a NaN statistic, for which both tests are
    // false, counts as outside.
    if (b.bounded() && !(b.lo <= f && f <= b.hi)) {
      char enclosure[96];
      std::snprintf(enclosure, sizeof enclosure, "outside its enclosure [%.17g, %.17g]", b.lo,
                    b.hi);
      report_difference(settings, label, entry, exact_row[entry], certified_row[entry],
                        own_row[entry], enclosure);
    }
  }
}

template void check_comparisons(const RegressionDesign&, const TestSettingsOf<float>&, const float*,
                                const float*, SplitStatsWorkspaceOf<float>&, float*,
                                GeneratedLabel);
template void check_comparisons(const RegressionDesign&, const TestSettingsOf<double>&,
                                const double*, const double*, SplitStatsWorkspaceOf<double>&,
                                double*, GeneratedLabel);

// Returns a copy made under the lock, so its counts belong together.
ComparisonTally checked_comparisons() {
  std::lock_guard<std::mutex> lock(tally_mutex);
  return process_tally;
}

}  // namespace engine
