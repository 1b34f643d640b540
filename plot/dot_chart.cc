// Drawing the full sample's p-values as a dot chart: a row per statistic, p across.
#include "plot/dot_chart.h"

#include <algorithm>
#include <cmath>

#include "plot/chart_style.h"
#include "plot/svg_document.h"

namespace plot {
namespace {

// Draws one row per series at a fixed width: the statistic's name at the left, its dot on a scale
// from 0 to 1, the p-value as text at the right. The heading's height comes first, since layout_of
// places the plot below it; the drawing functions then take their coordinates from that Layout.
// Later shapes cover earlier ones in an SVG, so the backgrounds come first and the rows, with
// their dots, after the grid and reference lines.
constexpr double kWidth = 900, kLeastHeight = 220;
constexpr double kRow = 32, kBelowPlot = 64, kValueColumn = 90;
constexpr double kLabelSize = kTextSize;

struct Layout {
  double height = kLeastHeight;
  double left = 0, top = 0, right = kWidth - kValueColumn, bottom = 0;

  // Clamped, so that no mark leaves the plot: with left 120 and right 810, p 0.05 falls at 154.5.
  // NaN would pass through the clamp, so draw_rows tests for it first.
  double x(double p) const { return left + (right - left) * std::clamp(p, 0.0, 1.0); }
  // The half puts y in the middle of the row: with top 97, the first two rows lie at 113 and 145.
  double row_y(std::size_t row) const { return top + kRow * (static_cast<double>(row) + 0.5); }
};

Layout layout_of(const ChartData& chart, double heading) {
  Layout layout;
  layout.top = heading + 24;  // room for the reference lines' labels
  double label_width = 0;
  for (const Series& series : chart.series) {
    label_width =
        std::max(label_width, estimated_text_width(statistic_label(series.statistic), kLabelSize));
  }
  // The widest name sets the left edge, but never below 120. Of the 24 added, 12 are the gap
  // draw_rows leaves between name and plot.
  layout.left = std::max(120.0, label_width + 24);
  layout.bottom = layout.top + kRow * static_cast<double>(chart.series.size());
  // With top 97, one row ends at 129 and would need 193, so the least height of 220 holds; two
  // rows need 225 and get it.
  layout.height = std::max(kLeastHeight, layout.bottom + kBelowPlot);
  return layout;
}

void draw_p_axis(SvgDocument& svg, const Layout& layout) {
  for (const PValueMark& grid : kGridLines) {
    const double x = layout.x(grid.p);
    svg.line({x, layout.top}, {x, layout.bottom}, kGridStroke);
    svg.text({x, layout.bottom + 20}, grid.label, {kTextSize, "middle"});
  }
  // The two labels, close together, are set to the left and to the right of their lines.
  for (std::size_t i = 0; i < kReferenceLines.size(); ++i) {
    const double x = layout.x(kReferenceLines[i].p);
    svg.line({x, layout.top}, {x, layout.bottom}, kReferenceStroke);
    const bool first = i == 0;
    svg.text({first ? x - 2 : x + 2, layout.top - 6}, kReferenceLines[i].label,
             {kTextSize, first ? "end" : "start", kMutedText});
  }
  svg.line({layout.left, layout.bottom}, {layout.right, layout.bottom}, kAxisStroke);
  svg.text({(layout.left + layout.right) / 2, layout.bottom + 46}, "bootstrap p-value, full sample",
           {kTextSize, "middle"});
}

void draw_rows(SvgDocument& svg, const Layout& layout, const ChartData& chart) {
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const Series& series = chart.series[i];
    const double y = layout.row_y(i);
    svg.begin_group(series.statistic + ": bootstrap p-value, full sample");
    svg.line({layout.left, y}, {layout.right, y}, kGridStroke);
    svg.text({layout.left - 12, y + 5}, statistic_label(series.statistic), {kLabelSize, "end"});
    // A missing full-sample value is treated like a NaN one: no dot, and "NaN" in the column at
    // the right.
    const float p = series.full_sample.value_or(NAN);
    if (!std::isnan(p)) draw_marker(svg, {layout.x(static_cast<double>(p)), y}, 6, i);
    // The row is empty where the dot would be, so the reason stands there,
    // clear of the reference lines.
    if (std::isnan(p) && !series.full_sample_note.empty()) {
      svg.text({layout.x(kReferenceLines.back().p) + 8, y + 5},
               "no value: " + shown_note(series.full_sample_note),
               {kTextSize, "start", kMutedText});
    }
    svg.text({layout.right + 12, y + 5}, pvalue_text(p), {kLabelSize, "start", kMutedText});
    svg.end_group();
  }
}

}  // namespace

std::string dot_chart_svg(const ChartData& chart, const ChartHeading& heading) {
  const Layout layout = layout_of(chart, heading_height(heading));
  SvgDocument svg(kWidth, layout.height, kFontFamily);
  svg.rect({0, 0}, kWidth, layout.height, kBackground);
  svg.rect({layout.left, layout.top}, layout.right - layout.left, layout.bottom - layout.top,
           kBackground, "plot-area");
  draw_heading(svg, kWidth, heading);
  draw_p_axis(svg, layout);
  draw_rows(svg, layout, chart);
  return svg.finish();
}

}  // namespace plot
