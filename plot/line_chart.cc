// Drawing the rolling windows' p-values: axes, reference lines, a line per statistic, a legend.
#include "plot/line_chart.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "files/input_file.h"
#include "plot/chart_style.h"
#include "plot/period_ticks.h"
#include "plot/svg_document.h"

namespace plot {
namespace {

constexpr double kWidth = 900, kLeastHeight = 500;
constexpr double kLeft = 64, kTop = 56, kBelowPlot = 64, kRightMargin = 12;
constexpr double kLegendEntry = 36, kLegendSwatch = 24, kLegendNoteLine = 12;
constexpr double kFullSampleColumn = 80;  // between the plot and the legend
constexpr double kLeastPlotWidth = 540;   // a wide legend widens the chart instead
constexpr double kTickSize = 11, kLegendSize = 12, kLegendNoteSize = 10;
// Lines a legend entry gives to the windows without a value; the rarest
// notes beyond share the last one.
constexpr std::size_t kMostNoValueLines = 3;

// Where everything goes: the plot area, the full sample's column, the
// legend, and the mapping of periods and p-values to pixels.
struct Layout {
  double width = kWidth, height = kLeastHeight;
  double left = kLeft, top = kTop, right = 0, bottom = 0;
  double full_sample_x = 0, legend_x = 0;
  int first = 0, last = 0;

  double x(int period) const {
    if (first == last) return (left + right) / 2;
    return left + (right - left) * (period - first) / (last - first);
  }
  double y(double p) const { return bottom - (bottom - top) * std::clamp(p, 0.0, 1.0); }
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

std::string no_value_line(const NoValueCount& count) {
  if (count.note.empty()) return "NaN in " + files::counted(count.windows, "window");
  return "no value in " + files::counted(count.windows, "window") + ": " + shown_note(count.note);
}

// What the entry says of the windows without a value: a line per note, the
// most frequent first. Without any note a gap speaks for itself, and only a
// series with no line at all is told, lest a reader look for it in vain.
std::vector<std::string> no_value_lines(const Series& series) {
  std::vector<NoValueCount> counts = no_value_counts(series);
  const bool noted = std::any_of(counts.begin(), counts.end(),
                                 [](const NoValueCount& count) { return !count.note.empty(); });
  if (!noted) {
    if (has_window_value(series)) return {};
    return {"NaN in every window"};
  }
  int others = 0;
  if (counts.size() > kMostNoValueLines) {
    for (std::size_t i = kMostNoValueLines - 1; i < counts.size(); ++i) others += counts[i].windows;
    counts.resize(kMostNoValueLines - 1);
  }
  std::vector<std::string> lines;
  for (const NoValueCount& count : counts) lines.push_back(no_value_line(count));
  if (others > 0) lines.push_back("no value in " + files::counted(others, "other window"));
  return lines;
}

// The entry's lines under the series' name, in the smaller muted type.
std::vector<std::string> legend_notes(const Series& series) {
  std::vector<std::string> lines = no_value_lines(series);
  lines.insert(lines.begin(), full_sample_line(series));
  return lines;
}

double legend_entry_height(const Series& series) {
  return kLegendEntry + kLegendNoteLine * static_cast<double>(legend_notes(series).size() - 1);
}

double legend_entry_width(const Series& series) {
  double width = estimated_text_width(legend_name(series), kLegendSize);
  for (const std::string& line : legend_notes(series)) {
    width = std::max(width, estimated_text_width(line, kLegendNoteSize));
  }
  return kLegendSwatch + 8 + width;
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

Layout layout_of(const ChartData& chart) {
  Layout layout;
  double legend_width = 140, legend_height = 0;
  for (const Series& series : chart.series) {
    legend_width = std::max(legend_width, legend_entry_width(series));
    legend_height += legend_entry_height(series);
  }
  layout.width =
      std::max(kWidth, kLeft + kLeastPlotWidth + kFullSampleColumn + legend_width + kRightMargin);
  layout.height = std::max(kLeastHeight, kTop + legend_height + kBelowPlot);
  layout.bottom = layout.height - kBelowPlot;
  layout.legend_x = layout.width - kRightMargin - legend_width;
  layout.full_sample_x = layout.legend_x - kFullSampleColumn / 2;
  layout.right = layout.legend_x - kFullSampleColumn;
  set_period_range(chart, layout);
  return layout;
}

void draw_p_axis(SvgDocument& svg, const Layout& layout) {
  for (const PValueMark& grid : kGridLines) {
    const double y = layout.y(grid.p);
    svg.line({layout.left, y}, {layout.right, y}, kGridStroke);
    svg.text({layout.left - 6, y + 4}, grid.label, {kTickSize, "end"});
  }
  for (const PValueMark& reference : kReferenceLines) {
    const double y = layout.y(reference.p);
    svg.line({layout.left, y}, {layout.right, y}, kReferenceStroke);
    svg.text({layout.right - 4, y - 3}, reference.label, {10, "end", kMutedText});
  }
  svg.text({18, (layout.top + layout.bottom) / 2}, "bootstrap p-value",
           {12, "middle", "#000000", false, -90});
}

void draw_period_axis(SvgDocument& svg, const Layout& layout, const ChartData& chart) {
  const auto label_width = [&](int period) {
    return estimated_text_width(chart.period_label(period), kTickSize);
  };
  const double pixels_per_period =
      layout.last == layout.first ? 0 : (layout.right - layout.left) / (layout.last - layout.first);
  for (int period : period_ticks(layout.first, layout.last, pixels_per_period, label_width)) {
    const double x = layout.x(period);
    svg.line({x, layout.bottom}, {x, layout.bottom + 5}, kAxisStroke);
    svg.text({x, layout.bottom + 18}, chart.period_label(period), {kTickSize, "middle"});
  }
  svg.text({(layout.left + layout.right) / 2, layout.bottom + 42}, "last period of the window",
           {12, "middle"});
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

// A marker per statistic at the full sample's p-value, side by side so that
// equal values stay visible.
void draw_full_sample(SvgDocument& svg, const Layout& layout, const ChartData& chart) {
  svg.begin_group("full sample: bootstrap p-values");
  svg.text({layout.full_sample_x, layout.top - 8}, "full sample", {11, "middle", kMutedText});
  const double count = static_cast<double>(chart.series.size());
  const double spacing = count > 1 ? std::min(8.0, (kFullSampleColumn - 24) / (count - 1)) : 0;
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const std::optional<float> p = chart.series[i].full_sample;
    if (!p || std::isnan(*p)) continue;
    const double x = layout.full_sample_x + (static_cast<double>(i) - (count - 1) / 2) * spacing;
    svg.circle({x, layout.y(static_cast<double>(*p))}, 5, series_stroke(i).colour);
  }
  svg.end_group();
}

void draw_legend(SvgDocument& svg, const Layout& layout, const ChartData& chart) {
  double y = layout.top + 8;
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const Series& series = chart.series[i];
    const double text_x = layout.legend_x + kLegendSwatch + 8;
    svg.line({layout.legend_x, y}, {layout.legend_x + kLegendSwatch, y}, series_stroke(i));
    svg.text({text_x, y + 4}, legend_name(series), {kLegendSize});
    double line_y = y + 18;
    for (const std::string& line : legend_notes(series)) {
      svg.text({text_x, line_y}, line, {kLegendNoteSize, "start", kMutedText});
      line_y += kLegendNoteLine;
    }
    y += legend_entry_height(series);
  }
}

}  // namespace

std::string line_chart_svg(const ChartData& chart, const std::string& title) {
  const Layout layout = layout_of(chart);
  SvgDocument svg(layout.width, layout.height);
  svg.rect({0, 0}, layout.width, layout.height, kBackground);
  svg.rect({layout.left, layout.top}, layout.right - layout.left, layout.bottom - layout.top,
           kBackground, "plot-area");
  if (!title.empty()) svg.text({layout.width / 2, 30}, title, {17, "middle", "#000000", true});
  draw_p_axis(svg, layout);
  draw_period_axis(svg, layout, chart);
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    draw_series(svg, layout, chart.series[i], series_stroke(i));
  }
  draw_full_sample(svg, layout, chart);
  draw_legend(svg, layout, chart);
  return svg.finish();
}

}  // namespace plot
