// The summary of one test of a sample.
#include "api/summary_report.h"

#include <iterator>
#include <string>

namespace api {
namespace {

using report::Layout;
using report::Value;

// A takes the label at its own length, so the labels of one table must be equally wide for the
// numbers to line up.
void write_statistic(report::RecordWriter& report, const char* label,
                     const engine::SplitTestResult& result, int entry) {
  static const Layout kLine("A, F15.8, F10.4");
  report.write(kLine, {Value(std::string_view(label)), result.stat[entry], result.pval[entry]});
}

void write_split_table(report::RecordWriter& report, const engine::SplitTestResult& result,
                       int taumin, int taumax) {
  // The layouts are static so that they are built on the first call and reused for later samples.
  static const Layout kHeading(R"("     tau        F statistic    P-value  ")");
  // The fields before F15.8 take 3 + 5 + 4 = 12 columns, the width of the order statistics'
  // labels, so both tables have their numbers in the same columns.
  static const Layout kLine("3X, I5, 4X, F15.8, F10.4");
  report.write(kHeading, {});
  for (int tau = taumin; tau <= taumax; ++tau) {
    // The statistic and its p-value stand at the same entry of their two rows.
    int entry = engine::split_entry(tau);
    report.write(kLine, {tau, result.stat[entry], result.pval[entry]});
  }
}

// Only where some F(tau) is not formed: how many are, over which the
// order statistics and the mean are taken.
void write_split_points_formed(report::RecordWriter& report, const engine::SplitTestResult& result,
                               int nsplit) {
  // With 85 split points and 2 of them not formed, the line says 83 of 85.
  const int unformed = static_cast<int>(result.findings.unformed_taus.size());
  if (unformed == 0) return;
  const std::string line = "F(tau) formed at " + std::to_string(nsplit - unformed) + " of " +
                           std::to_string(nsplit) +
                           " split points (a part's fit has an aliased column at the others);" +
                           " the order statistics and the mean are taken over those formed";
  // The value only views `line`, which must therefore live until the write returns.
  report.write(Layout("A"), {Value(std::string_view(line))});
}

void write_order_statistics(report::RecordWriter& report, const engine::SplitTestResult& result) {
  static const char* const kLabels[] = {
      "     min    ", "      5%    ", "     10%    ", "     15%    ", "     20%    ",
      "     25%    ", "     30%    ", "     35%    ", "     40%    ", "     45%    ",
      "   median   ", "     55%    ", "     60%    ", "     65%    ", "     70%    ",
      "     75%    ", "     80%    ", "     85%    ", "     90%    ", "     95%    ",
      "     max    "};
  report.write(Layout(R"(15X, "   statistic    P-value")"), {});
  // The loop reads one label for each quantile, so a missing label must stop the build.
  static_assert(std::size(kLabels) == engine::kNumQuantiles);
  // The quantiles go up in steps of 5 percent: j = 0 is the minimum, j = 3 is 15%, j = 10 the
  // median and j = 20 the maximum.
  for (int j = 0; j < engine::kNumQuantiles; ++j) {
    write_statistic(report, kLabels[j], result, engine::quantile_entry(j));
  }
}

void write_mse_f(report::RecordWriter& report, const engine::SplitTestResult& result) {
  // By ascending horizon, kHorizonsAscending's order.
  static const char* const kLabels[engine::kNumHorizons] = {
      "McCracken MSE-F (  5 postsample periods) =", "McCracken MSE-F ( 10 postsample periods) =",
      "McCracken MSE-F ( 20 postsample periods) =", "McCracken MSE-F ( 40 postsample periods) =",
      "McCracken MSE-F (100 postsample periods) =",
  };
  report.write(
      Layout(R"(/, "                                               ", "statistic    P-value")"),
      {});
  for (int h = 0; h < engine::kNumHorizons; ++h) {
    // The entry is found from the horizon itself and not from h, so the printed order need not be
    // the row's order.
    write_statistic(report, kLabels[h], result, engine::mse_f_entry(engine::kHorizonsAscending[h]));
  }
}

}  // namespace

// The order of the calls is the order of the printed text. The rows must reach the entry of
// taumax, since the split table reads each entry from taumin on.
void write_summary(report::RecordWriter& report, const engine::SplitTestResult& result, int numsim,
                   int taumin, int taumax) {
  report.write(
      Layout(
          R"(/, /, "Using ", I5, " simulations, ", "all generated using", /, "the (restricted) OLS model for the sample data:", /)"),
      {numsim});
  write_split_table(report, result, taumin, taumax);
  // Both ends are split points, hence the 1 added to the difference.
  write_split_points_formed(report, result, taumax - taumin + 1);
  report.write(Layout("/"), {});
  write_order_statistics(report, result);
  report.write(Layout(R"(/, "    mean    ", F15.8, F10.4)"),
               {result.stat[engine::kMeanEntry], result.pval[engine::kMeanEntry]});
  // This line has two p-values, the bootstrap's and then the one from the F distribution. The raw
  // string needs its ~ delimiter because the layout itself contains a closing parenthesis followed
  // by a quote.
  report.write(
      Layout(R"~(/, "usual F test", F15.8, F10.4, "    (using F dist theory: ", F10.4, ")")~"),
      {result.usualF, result.pval[engine::kUsualFEntry], result.pval[engine::kUsualFTheoryEntry]});
  write_mse_f(report, result);
}

}  // namespace api
