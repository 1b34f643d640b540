// The checks and parameters of a design on a series file.
#include "prepare/prepared_sample.h"

#include <algorithm>
#include <utility>

#include "prepare/run_parameters.h"

namespace prepare {
namespace {

int most_lag(const Design& design) {
  int most = 0;
  for (const DesignColumn& column : design.columns) most = std::max(most, column.lag);
  return most;
}

}  // namespace

std::vector<int> design_sources(const Design& design) {
  std::vector<int> sources;
  for (const DesignColumn& column : design.columns) {
    if (column.source >= 0 &&
        std::find(sources.begin(), sources.end(), column.source) == sources.end()) {
      sources.push_back(column.source);
    }
  }
  return sources;
}

PreparedSample prepare_sample(const SeriesPanel& panel, Design design,
                              const PrepareOptions& options) {
  // Each column in turn fails at the same series as each series once would.
  for (const DesignColumn& column : design.columns) {
    if (column.source >= 0) panel.check_numeric(column.source);
  }
  SampleRange range = find_sample(panel, design, options);
  panel.check_labels(range.first - most_lag(design), range.last);
  files::RunParameters p = run_parameters(design, range.n(), options);
  return {std::move(design), std::move(range), std::move(p)};
}

}  // namespace prepare
