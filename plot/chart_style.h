// The look the charts share: series colours, reference lines, the text of names and p-values.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "plot/svg_document.h"

namespace plot {

// A series' line: colours that stay apart for colour-blind readers (blue,
// vermillion, bluish green, reddish purple, orange, sky blue, black, yellow),
// each series also dashed and weighted its own way so that the lines stay
// apart in grayscale: solid, long dashes, dots, dash-dot, in turn; the ninth
// series takes the first colour with the next dash, so that no two of the
// first 32 look alike.
Stroke series_stroke(std::size_t index);

// The same line for a chart of `windows` windows across `plot_width`
// pixels: thinner where the windows crowd, so that thousands of them stay a
// line and not a band.
Stroke series_stroke(std::size_t index, std::size_t windows, double plot_width);

// A series' marker, its shape cycling so that markers differ without colour.
enum class MarkerShape { kCircle, kSquare, kTriangle, kDiamond, kTriangleDown };
MarkerShape series_marker(std::size_t index);

// The series' marker centred on `centre`, `radius` from centre to edge.
void draw_marker(SvgDocument& svg, Point centre, double radius, std::size_t index);

// The charts' font: DejaVu Sans, which librsvg finds on any system with the
// fonts-dejavu package, so that a rendered chart has real glyphs and
// measures as estimated_text_width assumes; the generic family for a viewer
// without it.
inline constexpr std::string_view kFontFamily = "DejaVu Sans, sans-serif";

// The type sizes: none below 14 pixels, so that the chart reads on paper at
// its own size.
inline constexpr double kTitleSize = 20, kSubtitleSize = 15, kTextSize = 14;

// A p-value the axis marks, and its label.
struct PValueMark {
  double p;
  std::string_view label;
};
// The grid, and the dashed lines at the usual levels of a test.
inline constexpr std::array<PValueMark, 6> kGridLines = {
    {{0.0, "0"}, {0.2, "0.2"}, {0.4, "0.4"}, {0.6, "0.6"}, {0.8, "0.8"}, {1.0, "1"}}};
inline constexpr std::array<PValueMark, 2> kReferenceLines = {{{0.05, "0.05"}, {0.10, "0.10"}}};
inline constexpr Stroke kReferenceStroke = {"#555555", 1, "6 4"};
inline constexpr Stroke kGridStroke = {"#e3e3e3", 1};
inline constexpr Stroke kAxisStroke = {"#333333", 1};

inline constexpr std::string_view kBackground = "#ffffff";
inline constexpr std::string_view kMutedText = "#444444";
// The windows without a value, marked above the plot.
inline constexpr std::string_view kNoValueMark = "#666666";

// A statistic's name for a reader: "usual F", "median of F(tau)",
// "MSE-F, 40 periods", "F(tau = 17)"; another name as it is.
std::string statistic_label(const std::string& statistic);

// A p-value to four decimals, as the report shows it; "NaN" for none, and
// "Inf" and "-Inf" as the results table writes the infinities.
std::string pvalue_text(float p);

// A row's note as a chart shows it beside the plot: whole up to 32
// characters, else cut at a blank before that and marked "...".
std::string shown_note(std::string_view note);

}  // namespace plot
