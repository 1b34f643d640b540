// The pairs as a matrix: dependents as rows, causes as columns, each cell
// coloured by its adjusted p-value.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pairs {

inline constexpr const char* kPairsMatrixFileName = "pairs_matrix.svg";

// The level below which a cell is marked.
inline constexpr double kMarkedBelow = 0.05;

// What the chart shows.
struct MatrixChart {
  std::vector<std::string> names;  // the series, rows and columns alike
  // p[y * names.size() + x]: the adjusted p-value of dependent y and cause x;
  // NaN for none. The diagonal is not read.
  std::vector<double> p;
  std::string statistic;  // its name, for the title
  std::string judged_by;  // "bootstrap" or "F theory", for the title
  std::string method;     // the adjustment's name
};

// Whether the results table has a statistic of that name in every sample
// it forms: usual_F, F_tau_mean, F_tau_min, F_tau_q05 .. F_tau_q95,
// F_tau_max, MSE_F_5 .. MSE_F_100.
bool is_summary_statistic(std::string_view name);

// The chart as a self-contained SVG document. Cells are coloured from light
// (p = 1) to dark (p = 0.001 or less) on a logarithmic scale, grey for NaN;
// a cell below kMarkedBelow carries a dot. With few series each cell shows
// its p-value. Names longer than the chart's margins allow are cut in their
// middle, so that both their ends stay. Every cell is an element with id
// cell-Y-X (from 1), every dot one with id mark-Y-X.
std::string matrix_chart_svg(const MatrixChart& chart);
// The same document in parts, to be made at once and joined in order; each
// reads `chart`, which must outlive them.
std::vector<std::function<std::string()>> matrix_chart_parts(const MatrixChart& chart);

// The count of marked cells.
int marked_cells(const MatrixChart& chart);

}  // namespace pairs
