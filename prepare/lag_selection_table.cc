// Writing out the criteria of a lag choice.
#include "prepare/lag_selection_table.h"

#include <cstdio>

#include "files/input_file.h"
#include "report/chars_text.h"

namespace prepare {
namespace {

// Writes one lag choice in two forms from the same fits: comma-separated text with unrounded real
// numbers, and aligned console rows rounded for reading. Both find the chosen order by comparing
// each fit's lags with selection.chosen, which marks one row because the orders differ.
std::string shortest(double value) { return report::chars_text(value); }

std::string console_row(const LagFit& fit, bool chosen) {
  char line[160];
  // The widths line up with the column heading in lag_selection_listing, so the two change
  // together. A row takes 73 characters with its mark while the values keep to their widths, and
  // snprintf cuts one that would overrun the buffer.
  std::snprintf(line, sizeof line, "  %4d %5d %3d %14.7g %12.6f %12.6f %12.6f%s", fit.lags, fit.t,
                fit.k, fit.ssr, fit.aic, fit.bic, fit.hq, chosen ? "  *" : "");
  return line;
}

}  // namespace

std::string lag_selection_file_text(const LagSelection& selection) {
  std::string text = "lags,T,k,ssr,aic,bic,hq,chosen\n";
  for (const LagFit& fit : selection.fits) {
    text += std::to_string(fit.lags) + ',' + std::to_string(fit.t) + ',' + std::to_string(fit.k) +
            ',' + shortest(fit.ssr) + ',' + shortest(fit.aic) + ',' + shortest(fit.bic) + ',' +
            shortest(fit.hq) + ',' + (fit.lags == selection.chosen ? '1' : '0') + '\n';
  }
  return text;
}

std::vector<std::string> lag_selection_listing(const LagSelection& selection,
                                               const std::vector<std::string>& labels,
                                               const std::string& path) {
  const std::string criterion(lag_criterion_name(selection.criterion));
  // The number of fits serves as the largest order, which holds because they run from 1 without a
  // gap. `labels` is indexed by record, not by position in the sample.
  std::vector<std::string> lines = {
      "lags chosen by " + criterion + " among 1 to " + std::to_string(selection.fits.size()) +
          ", each fitted on the periods " + labels[selection.common.first] + " to " +
          labels[selection.common.last] + " (also in " + path + "):",
      "  lags     T   k            ssr          aic          bic           hq"};
  for (const LagFit& fit : selection.fits) {
    lines.push_back(console_row(fit, fit.lags == selection.chosen));
  }
  lines.push_back("chosen: " + files::counted(selection.chosen, "lag") + " by " + criterion +
                  ", on the full sample of that order");
  return lines;
}

}  // namespace prepare
