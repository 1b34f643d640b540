// Grouping the pairs' rows by window and statistic for the adjustment.
#include "pairs/adjusted_rows.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace pairs {
namespace {

// Puts each p-value into the form its table text shows, then adjusts the values family by family.
// adjust_across_pairs first collects the positions of the rows that share a window and statistic,
// and adjust_family reads the p-values at those positions and writes the results back to the same
// places. The bootstrap table starts as NaN throughout and keeps that when no samples were drawn.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct Place {
  std::size_t pair;
  std::size_t row;
};

// Adjusts the p-values `p_of` gives at `places` into `into`.
template <class PValue>
void adjust_family(const std::vector<PairRows>& pairs, const std::vector<Place>& places,
                   Adjustment method, PValue&& p_of, std::vector<std::vector<double>>& into) {
  std::vector<double> p;
  p.reserve(places.size());
  for (const Place& at : places) p.push_back(p_of(pairs[at.pair].rows[at.row]));
  const std::vector<double> adjusted = adjusted_p_values(p, method);
  // Results go back by index, so `p`, `adjusted` and `places` have to stay in one order.
  for (std::size_t k = 0; k < places.size(); ++k) into[places[k].pair][places[k].row] = adjusted[k];
}

}  // namespace

double as_written(double p, numeric::Precision precision) {
  if (!std::isfinite(p)) return p;
  // The shortest text of the value in its precision, read back: what the
  // tables show, without making the text of each of thousands.
  char text[32];
  // The branch matters: 0.05 held as a float is about 0.0500000007 when widened, but its shortest
  // float text is "0.05", which reads back as the double 0.05.
  const auto [end, ec] = precision == numeric::Precision::kDouble
                             ? std::to_chars(text, text + sizeof text, p)
                             : std::to_chars(text, text + sizeof text, static_cast<float>(p));
  double value = kNone;
  std::from_chars(text, end, value);
  return value;
}

std::string adjusted_text(double p) {
  if (std::isnan(p)) return "NaN";
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, p);
  return std::string(text, end);
}

AdjustedPValues adjust_across_pairs(const std::vector<PairRows>& pairs, Adjustment method,
                                    bool bootstrapped, numeric::Precision precision) {
  AdjustedPValues adjusted;
  std::map<std::pair<int, std::string>, std::vector<Place>> families;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::vector<files::ResultRow>& rows = pairs[i].rows;
    adjusted.bootstrap.emplace_back(rows.size(), kNone);
    adjusted.theory.emplace_back(rows.size(), kNone);
    for (std::size_t j = 0; j < rows.size(); ++j) {
      families[{rows[j].window, rows[j].statistic}].push_back({i, j});
    }
  }
  for (const auto& [family, places] : families) {
    if (bootstrapped) {
      adjust_family(
          pairs, places, method,
          [precision](const files::ResultRow& r) { return as_written(r.p_bootstrap, precision); },
          adjusted.bootstrap);
    }
    adjust_family(
        pairs, places, method,
        [precision](const files::ResultRow& r) {
          // A missing p-value still takes its slot as NaN; skipping it would shift every later
          // result onto the wrong row.
          return r.p_theory ? as_written(*r.p_theory, precision) : kNone;
        },
        adjusted.theory);
  }
  return adjusted;
}

}  // namespace pairs
