// Series colours and the reader's names of statistics.
#include "plot/chart_style.h"

#include <charconv>
#include <cmath>

#include "report/chars_text.h"

namespace plot {
namespace {

// Okabe and Ito's palette, the yellow (hard to see on white) last.
constexpr std::array<std::string_view, 8> kPalette = {"#0072b2", "#d55e00", "#009e73", "#cc79a7",
                                                      "#e69f00", "#56b4e9", "#000000", "#f0e442"};
// A dash pattern and the width that keeps its gaps open; dots are drawn
// heavier, so that they read as a line.
struct LineKind {
  std::string_view dashes;
  double width;
};
constexpr std::array<LineKind, 4> kLineKinds = {
    {{"", 2.5}, {"10 4", 2}, {"2 3", 2.5}, {"10 3 2 3", 2}}};
constexpr std::array<MarkerShape, 5> kMarkers = {MarkerShape::kCircle, MarkerShape::kSquare,
                                                 MarkerShape::kTriangle, MarkerShape::kDiamond,
                                                 MarkerShape::kTriangleDown};
// Lines thinned to this where the windows crowd.
constexpr double kThinLine = 1;
// A note longer than this would crowd the legend out of the chart.
constexpr std::size_t kLongestShownNote = 32;

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string quantile_label(std::string_view percent) {
  if (percent == "50") return "median of F(tau)";
  if (percent.starts_with('0')) percent.remove_prefix(1);
  return std::string(percent) + " % quantile of F(tau)";
}

}  // namespace

Stroke series_stroke(std::size_t index) {
  const LineKind& kind = kLineKinds[(index + index / kPalette.size()) % kLineKinds.size()];
  return {kPalette[index % kPalette.size()], kind.width, kind.dashes};
}

Stroke series_stroke(std::size_t index, std::size_t windows, double plot_width) {
  Stroke stroke = series_stroke(index);
  // More than a window for every two pixels: the line zigzags within its
  // own width.
  if (static_cast<double>(windows) > plot_width / 2) stroke.width = kThinLine;
  return stroke;
}

MarkerShape series_marker(std::size_t index) { return kMarkers[index % kMarkers.size()]; }

void draw_marker(SvgDocument& svg, Point centre, double radius, std::size_t index) {
  const std::string_view fill = series_stroke(index).colour;
  const double r = radius, x = centre.x, y = centre.y;
  switch (series_marker(index)) {
    case MarkerShape::kCircle: svg.circle(centre, r, fill); return;
    case MarkerShape::kSquare:
      svg.polygon({{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}}, fill);
      return;
    case MarkerShape::kTriangle:
      svg.polygon({{x, y - r * 1.2}, {x + r * 1.1, y + r * 0.8}, {x - r * 1.1, y + r * 0.8}}, fill);
      return;
    case MarkerShape::kDiamond:
      svg.polygon({{x, y - r * 1.3}, {x + r * 1.1, y}, {x, y + r * 1.3}, {x - r * 1.1, y}}, fill);
      return;
    case MarkerShape::kTriangleDown:
      svg.polygon({{x, y + r * 1.2}, {x + r * 1.1, y - r * 0.8}, {x - r * 1.1, y - r * 0.8}}, fill);
      return;
  }
}

std::string statistic_label(const std::string& statistic) {
  const std::string_view name = statistic;
  if (name == "usual_F") return "usual F";
  if (name == "F_tau_mean") return "mean of F(tau)";
  if (name == "F_tau_min") return "minimum of F(tau)";
  if (name == "F_tau_max") return "maximum of F(tau)";
  if (name.starts_with("F_tau_q") && all_digits(name.substr(7)))
    return quantile_label(name.substr(7));
  if (name.starts_with("F_tau_") && all_digits(name.substr(6))) {
    return "F(tau = " + std::string(name.substr(6)) + ")";
  }
  if (name.starts_with("MSE_F_") && all_digits(name.substr(6))) {
    return "MSE-F, " + std::string(name.substr(6)) + " periods";
  }
  return statistic;
}

std::string pvalue_text(float p) {
  if (std::isnan(p)) return "NaN";
  if (std::isinf(p)) return p > 0 ? "Inf" : "-Inf";
  const std::string digits = report::chars_text(std::fabs(p), std::chars_format::fixed, 4);
  // As in the report, a value that rounds to zero shows no minus sign.
  return std::signbit(p) && digits != "0.0000" ? "-" + digits : digits;
}

std::string shown_note(std::string_view note) {
  if (note.size() <= kLongestShownNote) return std::string(note);
  std::string_view kept = note.substr(0, kLongestShownNote);
  const std::size_t blank = kept.find_last_of(' ');
  if (blank != std::string_view::npos && blank > 0) kept = kept.substr(0, blank);
  // Never half a UTF-8 character, which the SVG would show as a replacement mark.
  while (!kept.empty() && (static_cast<unsigned char>(note[kept.size()]) & 0xC0) == 0x80) {
    kept.remove_suffix(1);
  }
  return std::string(kept) + "...";
}

}  // namespace plot
