// Drawing the rolling windows' p-values: axes, reference lines, a line per statistic, a legend.
#include "plot/line_chart.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "plot/chart_style.h"
#include "plot/label_placement.h"
#include "plot/no_value_marks.h"
#include "plot/period_ticks.h"
#include "plot/svg_document.h"
#include "plot/year_ticks.h"

namespace plot {
namespace {

constexpr double kWidth = 900, kLeastHeight = 520;
constexpr double kLeft = 72, kBelowPlot = 70, kRightMargin = 12;
constexpr double kLegendEntry = 42, kLegendSwatch = 30, kLegendLine = 18;
constexpr double kLeastPlotWidth = 540;  // a wide legend widens the chart instead
// The rows above the plot that mark the windows without a value.
constexpr double kMarkRow = 16, kMarkHeight = 10;
// The full sample's column: markers side by side, their labels beside them.
constexpr double kMarkerRadius = 5, kMarkerSpacing = 11, kLabelMarker = 4;
// Over the rows of the legend that tell why windows have no value.
constexpr const char* kNoValueHeading = "no value: a gap in the line, marked above";
constexpr double kFullSampleLabelWidth = 6 * kTextSize * 0.6;  // "0.0123"

// Where everything goes: the plot area, the marks of missing values, the
// full sample's column, the legend, and the mapping of periods and p-values
// to pixels.
struct Layout {
  double width = kWidth, height = kLeastHeight;
  double left = kLeft, top = 0, right = 0, bottom = 0;
  double marks_top = 0;
  double full_sample_x = 0, full_sample_labels_x = 0, legend_x = 0;
  int first = 0, last = 0;

  double x(int period) const {
    if (first == last) return (left + right) / 2;
    return left + (right - left) * (period - first) / (last - first);
  }
  double y(double p) const { return bottom - (bottom - top) * std::clamp(p, 0.0, 1.0); }
  double pixels_per_period() const { return last == first ? 0 : (right - left) / (last - first); }
};

std::string legend_name(const Series& series) { return statistic_label(series.statistic); }

bool has_window_value(const Series& series) {
  return std::any_of(series.points.begin(), series.points.end(),
                     [](const WindowPoint& point) { return !std::isnan(point.p); });
}

std::string full_sample_line(const Series& series) {
  if (!series.full_sample) return "full sample none";
  if (std::isnan(*series.full_sample) && !series.full_sample_note.empty()) {
    return "no value in the full sample: " + shown_note(series.full_sample_note);
  }
  return "full sample " + pvalue_text(*series.full_sample);
}

// The entry's lines under the series' name. A series with no line at all is
// told, lest a reader look for it in vain.
std::vector<std::string> legend_notes(const Series& series) {
  std::vector<std::string> lines = {full_sample_line(series)};
  if (!has_window_value(series)) lines.push_back("NaN in every window");
  return lines;
}

// The statistics a row of marks stands for, when not all of them.
std::string reason_series_line(const ChartData& chart, const NoValueReason& reason) {
  if (reason.series.size() == chart.series.size()) return {};
  std::string text;
  for (std::size_t i : reason.series) {
    text += (text.empty() ? "of " : ", ") + legend_name(chart.series[i]);
  }
  return text;
}

struct LegendBlock {
  std::vector<std::string> lines;  // under a swatch, the first the name
};

std::vector<LegendBlock> reason_blocks(const ChartData& chart,
                                       const std::vector<NoValueReason>& reasons) {
  std::vector<LegendBlock> blocks;
  for (const NoValueReason& reason : reasons) {
    LegendBlock block{{no_value_reason_line(reason)}};
    const std::string series = reason_series_line(chart, reason);
    if (!series.empty()) block.lines.push_back(series);
    blocks.push_back(block);
  }
  return blocks;
}

double block_height(const LegendBlock& block) {
  return kLegendEntry + kLegendLine * static_cast<double>(block.lines.size() - 1);
}

double block_width(const LegendBlock& block) {
  double width = 0;
  for (const std::string& line : block.lines) {
    width = std::max(width, estimated_text_width(line, kTextSize));
  }
  return kLegendSwatch + 8 + width;
}

std::vector<LegendBlock> series_blocks(const ChartData& chart) {
  std::vector<LegendBlock> blocks;
  for (const Series& series : chart.series) {
    LegendBlock block{{legend_name(series)}};
    for (const std::string& line : legend_notes(series)) block.lines.push_back(line);
    blocks.push_back(block);
  }
  return blocks;
}

// The windows' last periods from first to last; 0 to 0 when the chosen
// statistics have no windows.
void set_period_range(const ChartData& chart, Layout& layout) {
  layout.first = INT_MAX;
  layout.last = INT_MIN;
  for (const Series& series : chart.series) {
    for (const WindowPoint& point : series.points) {
      layout.first = std::min(layout.first, point.last);
      layout.last = std::max(layout.last, point.last);
    }
  }
  if (layout.first > layout.last) layout.first = layout.last = 0;
}

double full_sample_column_width(const ChartData& chart) {
  const double markers = kMarkerSpacing * static_cast<double>(chart.series.size() - 1);
  return 2 * kMarkerRadius + markers + 22 + 2 * kLabelMarker + kFullSampleLabelWidth + 32;
}

Layout layout_of(const ChartData& chart, double heading, std::size_t reason_rows,
                 double legend_width, double legend_height) {
  Layout layout;
  layout.marks_top = heading + 4;
  const double marks = static_cast<double>(reason_rows) * kMarkRow;
  layout.top = layout.marks_top + marks + 26;  // room for the full sample's heading
  const double column = std::max(full_sample_column_width(chart), 110.0);
  layout.width = std::max(kWidth, kLeft + kLeastPlotWidth + column + legend_width + kRightMargin);
  layout.height = std::max(kLeastHeight, layout.top + legend_height + kBelowPlot);
  layout.bottom = layout.height - kBelowPlot;
  layout.legend_x = layout.width - kRightMargin - legend_width;
  layout.right = layout.legend_x - column;
  layout.full_sample_x = layout.right + 14 + kMarkerRadius;
  layout.full_sample_labels_x = layout.full_sample_x +
                                kMarkerSpacing * static_cast<double>(chart.series.size() - 1) +
                                kMarkerRadius + 20;
  set_period_range(chart, layout);
  return layout;
}

void draw_p_axis(SvgDocument& svg, const Layout& layout) {
  for (const PValueMark& grid : kGridLines) {
    const double y = layout.y(grid.p);
    svg.line({layout.left, y}, {layout.right, y}, kGridStroke);
    svg.text({layout.left - 6, y + 5}, grid.label, {kTextSize, "end"});
  }
  for (const PValueMark& reference : kReferenceLines) {
    const double y = layout.y(reference.p);
    svg.line({layout.left, y}, {layout.right, y}, kReferenceStroke);
  }
  // In the axis's column, in the muted type of the lines, clear of the data.
  for (const PValueMark& reference : kReferenceLines) {
    svg.text({layout.left - 6, layout.y(reference.p) + 5}, reference.label,
             {kTextSize, "end", kMutedText});
  }
  svg.text({20, (layout.top + layout.bottom) / 2}, "bootstrap p-value",
           {kTextSize, "middle", "#000000", false, -90});
}

void draw_tick(SvgDocument& svg, const Layout& layout, int period, double length) {
  const double x = layout.x(period);
  svg.line({x, layout.bottom}, {x, layout.bottom + length}, kAxisStroke);
}

// Ticks at the starts of years, labelled every so many years, when the
// labels are dates that span years; else at a round step of periods.
void draw_period_ticks(SvgDocument& svg, const Layout& layout, const ChartData& chart) {
  const double label_y = layout.bottom + 22;
  if (!chart.labels.empty()) {
    const std::vector<YearStart> starts = year_starts(
        layout.first, layout.last, [&](int period) { return chart.period_label(period); });
    const std::vector<YearStart> ticks =
        year_ticks(starts, layout.pixels_per_period(), estimated_text_width("0000", kTextSize));
    if (!ticks.empty()) {
      if (layout.pixels_per_period() * (layout.last - layout.first) >=
          4.0 * static_cast<double>(starts.size())) {
        for (const YearStart& start : starts) draw_tick(svg, layout, start.period, 3);
      }
      for (const YearStart& tick : ticks) {
        draw_tick(svg, layout, tick.period, 6);
        svg.text({layout.x(tick.period), label_y}, std::to_string(tick.year),
                 {kTextSize, "middle"});
      }
      return;
    }
  }
  const auto label_width = [&](int period) {
    return estimated_text_width(chart.period_label(period), kTextSize);
  };
  for (int period :
       period_ticks(layout.first, layout.last, layout.pixels_per_period(), label_width)) {
    draw_tick(svg, layout, period, 6);
    svg.text({layout.x(period), label_y}, chart.period_label(period), {kTextSize, "middle"});
  }
}

void draw_period_axis(SvgDocument& svg, const Layout& layout, const ChartData& chart) {
  draw_period_ticks(svg, layout, chart);
  svg.text({(layout.left + layout.right) / 2, layout.bottom + 50}, "last period of the window",
           {kTextSize, "middle"});
  svg.line({layout.left, layout.bottom}, {layout.right, layout.bottom}, kAxisStroke);
  svg.line({layout.left, layout.top}, {layout.left, layout.bottom}, kAxisStroke);
}

// The series' line, broken where a p-value is NaN; a point alone between
// gaps is a dot.
void draw_series(SvgDocument& svg, const Layout& layout, const Series& series,
                 const Stroke& stroke) {
  svg.begin_group(series.statistic + ": bootstrap p-value by window");
  std::vector<Point> run;
  const auto end_run = [&] {
    if (run.size() == 1) svg.circle(run.front(), 2.5, stroke.colour);
    if (run.size() > 1) svg.polyline(run, stroke);
    run.clear();
  };
  for (const WindowPoint& point : series.points) {
    if (std::isnan(point.p)) {
      end_run();
    } else {
      run.push_back({layout.x(point.last), layout.y(static_cast<double>(point.p))});
    }
  }
  end_run();
  svg.end_group();
}

// A row of marks per reason above the plot, a mark over each window
// without a value, runs of windows as one bar; the row's number at its left.
void draw_no_value_marks(SvgDocument& svg, const Layout& layout,
                         const std::vector<NoValueReason>& reasons) {
  if (reasons.empty()) return;
  svg.begin_group("windows without a value, a row per reason");
  const double half = std::max(0.75, layout.pixels_per_period() / 2);
  for (std::size_t r = 0; r < reasons.size(); ++r) {
    const double y = layout.marks_top + kMarkRow * static_cast<double>(r);
    svg.text({layout.left - 8 - half, y + kMarkHeight}, std::to_string(r + 1),
             {kTextSize, "end", kMutedText});
    for (const PeriodRun& run : period_runs(reasons[r].periods)) {
      const double from = layout.x(run.first) - half, to = layout.x(run.last) + half;
      svg.rect({from, y}, to - from, kMarkHeight, kNoValueMark);
    }
  }
  svg.end_group();
}

// A marker per statistic at the full sample's p-value, side by side so that
// equal values stay visible, each labelled with its value; the labels are
// moved apart where they would overlap, a line leading to a moved one.
void draw_full_sample(SvgDocument& svg, const Layout& layout, const ChartData& chart) {
  svg.begin_group("full sample: bootstrap p-values");
  svg.text({(layout.right + layout.legend_x) / 2, layout.top - 10}, "full sample",
           {kTextSize, "middle", kMutedText});
  std::vector<std::size_t> shown;
  std::vector<double> wanted;
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const std::optional<float> p = chart.series[i].full_sample;
    if (!p || std::isnan(*p)) continue;
    shown.push_back(i);
    wanted.push_back(layout.y(static_cast<double>(*p)));
  }
  const std::vector<double> placed =
      spread_labels(wanted, kTextSize + 3, layout.top, layout.bottom);
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const std::size_t i = shown[k];
    const double marker_x = layout.full_sample_x + kMarkerSpacing * static_cast<double>(i);
    const double label_x = layout.full_sample_labels_x;
    if (std::fabs(placed[k] - wanted[k]) > 1) {
      svg.line({marker_x + kMarkerRadius, wanted[k]}, {label_x - kLabelMarker - 2, placed[k]},
               {kMutedText, 0.75});
    }
    draw_marker(svg, {marker_x, wanted[k]}, kMarkerRadius, i);
    draw_marker(svg, {label_x, placed[k]}, kLabelMarker, i);
    svg.text({label_x + kLabelMarker + 4, placed[k] + 5}, pvalue_text(*chart.series[i].full_sample),
             {kTextSize, "start"});
  }
  svg.end_group();
}

void draw_block(SvgDocument& svg, const Layout& layout, const LegendBlock& block, double y) {
  const double text_x = layout.legend_x + kLegendSwatch + 8;
  svg.text({text_x, y + 5}, block.lines.front(), {kTextSize});
  double line_y = y + 5 + kLegendLine;
  for (std::size_t i = 1; i < block.lines.size(); ++i) {
    svg.text({text_x, line_y}, block.lines[i], {kTextSize, "start", kMutedText});
    line_y += kLegendLine;
  }
}

void draw_legend(SvgDocument& svg, const Layout& layout, const ChartData& chart,
                 const std::vector<LegendBlock>& reasons) {
  double y = layout.top + 8;
  const std::vector<LegendBlock> series = series_blocks(chart);
  for (std::size_t i = 0; i < series.size(); ++i) {
    const double x = layout.legend_x;
    svg.line({x, y}, {x + kLegendSwatch, y}, series_stroke(i));
    draw_marker(svg, {x + kLegendSwatch / 2, y}, kLabelMarker, i);
    draw_block(svg, layout, series[i], y);
    y += block_height(series[i]);
  }
  if (!reasons.empty()) {
    svg.text({layout.legend_x, y + 5}, kNoValueHeading, {kTextSize});
    y += kLegendLine + 8;
  }
  for (std::size_t r = 0; r < reasons.size(); ++r) {
    const double x = layout.legend_x;
    svg.rect({x, y - kMarkHeight / 2}, 8, kMarkHeight, kNoValueMark);
    svg.text({x + 12, y + 5}, std::to_string(r + 1), {kTextSize, "start", kMutedText});
    draw_block(svg, layout, reasons[r], y);
    y += block_height(reasons[r]);
  }
}

}  // namespace

std::string line_chart_svg(const ChartData& chart, const ChartHeading& heading) {
  const std::vector<NoValueReason> reasons = no_value_reasons(chart);
  const std::vector<LegendBlock> reason_legend = reason_blocks(chart, reasons);
  double legend_width = 160, legend_height = 0;
  for (const std::vector<LegendBlock>& blocks : {series_blocks(chart), reason_legend}) {
    for (const LegendBlock& block : blocks) {
      legend_width = std::max(legend_width, block_width(block));
      legend_height += block_height(block);
    }
  }
  if (!reasons.empty()) {
    legend_width = std::max(legend_width, estimated_text_width(kNoValueHeading, kTextSize));
    legend_height += kLegendLine + 8;
  }
  const Layout layout =
      layout_of(chart, heading_height(heading), reasons.size(), legend_width, legend_height);
  SvgDocument svg(layout.width, layout.height, kFontFamily);
  svg.rect({0, 0}, layout.width, layout.height, kBackground);
  svg.rect({layout.left, layout.top}, layout.right - layout.left, layout.bottom - layout.top,
           kBackground, "plot-area");
  draw_heading(svg, layout.width, heading);
  draw_p_axis(svg, layout);
  draw_period_axis(svg, layout, chart);
  draw_no_value_marks(svg, layout, reasons);
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    draw_series(svg, layout, chart.series[i],
                series_stroke(i, chart.series[i].points.size(), layout.right - layout.left));
  }
  draw_full_sample(svg, layout, chart);
  draw_legend(svg, layout, chart, reason_legend);
  return svg.finish();
}

}  // namespace plot
