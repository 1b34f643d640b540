// Spreading labels apart: clusters of labels pushed apart and centred on what they label.
#include "plot/label_placement.h"

#include <algorithm>
#include <numeric>

namespace plot {
namespace {

// A run of labels set edge to edge: labels first .. first + count - 1 of the
// order, starting at `start`.
struct Cluster {
  std::size_t first = 0, count = 0;
  double wanted_sum = 0;  // of the labels' wanted places less their offsets
  double start = 0;
};

// The start that puts the cluster's labels, on average, at their wanted
// places, kept within low .. high.
double cluster_start(const Cluster& cluster, double spacing, double low, double high) {
  const double best = cluster.wanted_sum / static_cast<double>(cluster.count);
  const double last_start = high - spacing * static_cast<double>(cluster.count - 1);
  return std::max(low, std::min(best, last_start));
}

}  // namespace

std::vector<double> spread_labels(const std::vector<double>& wanted, double spacing, double low,
                                  double high) {
  std::vector<std::size_t> order(wanted.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
  // Invariant: the clusters are in order and each starts at least its
  // length of labels after the start of the one before.
  std::vector<Cluster> clusters;
  for (std::size_t k = 0; k < order.size(); ++k) {
    Cluster cluster{k, 1, wanted[order[k]], 0};
    cluster.start = cluster_start(cluster, spacing, low, high);
    while (!clusters.empty() &&
           clusters.back().start + spacing * static_cast<double>(clusters.back().count) >
               cluster.start) {
      const Cluster before = clusters.back();
      clusters.pop_back();
      // The labels of `cluster` now stand `before.count` places further on.
      cluster.wanted_sum = before.wanted_sum + cluster.wanted_sum -
                           spacing * static_cast<double>(before.count * cluster.count);
      cluster.first = before.first;
      cluster.count += before.count;
      cluster.start = cluster_start(cluster, spacing, low, high);
    }
    clusters.push_back(cluster);
  }
  std::vector<double> placed(wanted.size());
  for (const Cluster& cluster : clusters) {
    for (std::size_t i = 0; i < cluster.count; ++i) {
      placed[order[cluster.first + i]] = cluster.start + spacing * static_cast<double>(i);
    }
  }
  return placed;
}

}  // namespace plot
