// Laying out the matrix of pairs.
#include "pairs/matrix_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "plot/svg_document.h"

namespace pairs {
namespace {

using plot::Point;
using plot::SvgDocument;
using plot::TextStyle;

// The rows of cells a part of the document holds.
constexpr std::size_t kRowsAPart = 10;
// Up to this many series each cell holds its p-value.
constexpr std::size_t kMostWithText = 12;
constexpr double kTextCell = 46;
// Divided by the number of series and then held between the two cell limits. From 29 to 81 series
// the matrix is 900 wide; 20 series stop at 32 a cell, so 640, and 100 series at 11 a cell, so
// 1100.
constexpr double kMatrixWidth = 900;  // about, for many series
constexpr double kSmallestCell = 11;
constexpr double kLargestCell = 32;
constexpr double kMostNameWidth = 260;
constexpr double kMargin = 16;
constexpr double kLegendWidth = 150;
// The colour scale's darkest end: p of 10^-kDecades or less.
constexpr double kDecades = 3;

constexpr const char* kNotFormedColour = "#bdbdbd";
constexpr const char* kDiagonalColour = "#f2f2f2";
constexpr const char* kMarkColour = "#000000";

// From light to dark: yellow through green and blue to purple, which reads
// in grey too and to the colour-blind.
struct Rgb {
  double r, g, b;
};
constexpr std::array<Rgb, 5> kStops = {
    {{253, 231, 37}, {94, 201, 98}, {33, 145, 140}, {59, 82, 139}, {68, 1, 84}}};

// The place of p on the scale, 0 (p = 1) to 1 (p <= 10^-kDecades).
double scale_place(double p) {
  // Zero is settled before the logarithm. NaN must not come here, since it would pass through the
  // clamp; callers test for it first. For p = 0.05 the result is 1.301 / 3, about 0.434.
  if (p <= 0) return 1;
  return std::clamp(-std::log10(p) / kDecades, 0.0, 1.0);
}

std::string colour_at(double place) {
  const double at = place * static_cast<double>(kStops.size() - 1);
  // The cap keeps i + 1 inside kStops: at place 1, `at` is 4, i becomes 3 and f is 1, which gives
  // the last stop exactly. Place 0.434 gives i = 1 and f of about 0.73, a blend of the second and
  // third stops.
  const std::size_t i = std::min(static_cast<std::size_t>(at), kStops.size() - 2);
  const double f = at - static_cast<double>(i);
  auto mix = [&](double a, double b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
  // Room for "#", six hex digits and the terminating null. Blending with f from 0 to 1 keeps each
  // channel within 0 to 255, so two digits are enough.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", mix(kStops[i].r, kStops[i + 1].r),
                mix(kStops[i].g, kStops[i + 1].g), mix(kStops[i].b, kStops[i + 1].b));
  return text;
}

std::string cell_colour(double p) {
  return std::isnan(p) ? kNotFormedColour : colour_at(scale_place(p));
}

// "0.003", "<0.001", "NaN": a cell's text.
std::string cell_text(double p) {
  if (std::isnan(p)) return "NaN";
  // Without this, values under 0.0005 would print as "0.000".
  if (p < 0.001) return "<0.001";
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", p);
  return text;
}

// `name` cut in its middle to about `width` at `size`, an ellipsis between
// its ends; whole UTF-8 characters only.
std::string fitted_name(const std::string& name, double width, double size) {
  if (plot::estimated_text_width(name, size) <= width) return name;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character; the others begin one, and only there
    // may the name be cut.
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  // One character's room is given up for the ellipsis. At width 260 and size 12 this keeps 35
  // characters, 18 in front and 17 behind. The minimum of 2 leaves at least one at each end; with
  // a tail of 0 the index below would run past `starts`.
  const auto keep = static_cast<std::size_t>(std::max(2.0, width / (size * 0.6) - 1));
  const std::size_t head = (keep + 1) / 2;
  const std::size_t tail = keep - head;
  return name.substr(0, starts[head]) + "\u2026" + name.substr(starts[starts.size() - tail]);
}

std::string place_id(const char* kind, std::size_t y, std::size_t x) {
  return std::string(kind) + '-' + std::to_string(y + 1) + '-' + std::to_string(x + 1);
}

// Worked out once and copied into every part, so that parts formed separately agree on their
// coordinates.
struct Layout {
  std::size_t count;
  bool with_text;
  double cell;
  double font;
  double name_width;  // the margins' room for names
  double left, top;   // the matrix's corner
  double width, height;
};

Layout layout(const MatrixChart& chart) {
  Layout l;
  l.count = chart.names.size();
  l.with_text = l.count <= kMostWithText;
  // Small counts, zero among them, take the fixed cell, which also keeps the division away from
  // zero.
  l.cell = l.with_text ? kTextCell
                       : std::clamp(kMatrixWidth / static_cast<double>(l.count), kSmallestCell,
                                    kLargestCell);
  l.font = std::clamp(l.cell * 0.8, 9.0, 12.0);
  double widest = 0;
  for (const std::string& name : chart.names) {
    widest = std::max(widest, plot::estimated_text_width(name, l.font));
  }
  l.name_width = std::min(widest, kMostNameWidth);
  l.left = kMargin + 18 + l.name_width + 6;
  // The cause names stand upright above the matrix, so the top margin needs the same room for
  // names as the left one.
  l.top = kMargin + 44 + 18 + l.name_width + 6;
  const double side = l.cell * static_cast<double>(l.count);
  l.width = l.left + side + kMargin + kLegendWidth;
  // The legend reaches nearly 250 below the matrix's top, so a chart of few series is made tall
  // enough for it.
  l.height = std::max(l.top + side + kMargin, l.top + 260);
  return l;
}

void draw_titles(SvgDocument& svg, const MatrixChart& chart, const Layout& l, int marked) {
  const std::size_t pairs = l.count * (l.count - 1);
  svg.text({kMargin, kMargin + 14},
           "Granger causality of every ordered pair: " + chart.statistic + ", full sample",
           {15, "start", "#000000", true});
  svg.text({kMargin, kMargin + 32},
           "colour: " + chart.judged_by + " p-value adjusted by " + chart.method + " over " +
               std::to_string(pairs) + " pairs; dot: below 0.05 (" + std::to_string(marked) +
               (marked == 1 ? " cell)" : " cells)"),
           {12, "start", "#000000"});
  const double side = l.cell * static_cast<double>(l.count);
  svg.text({l.left + side / 2, kMargin + 58}, "cause", {12, "middle", "#000000", true});
  svg.text({kMargin + 12, l.top + side / 2}, "dependent", {12, "middle", "#000000", true, -90});
}

void draw_names(SvgDocument& svg, const MatrixChart& chart, const Layout& l) {
  svg.begin_group("dependents, one row each");
  for (std::size_t y = 0; y < l.count; ++y) {
    // The 0.35 of the font size lowers the baseline so that the letters look centred on the row.
    // For the turned cause names the same shift goes into x.
    svg.text({l.left - 5, l.top + (static_cast<double>(y) + 0.5) * l.cell + l.font * 0.35},
             fitted_name(chart.names[y], l.name_width, l.font), {l.font, "end", "#000000"});
  }
  svg.end_group();
  svg.begin_group("causes, one column each");
  for (std::size_t x = 0; x < l.count; ++x) {
    svg.text({l.left + (static_cast<double>(x) + 0.5) * l.cell + l.font * 0.35, l.top - 5},
             fitted_name(chart.names[x], l.name_width, l.font),
             {l.font, "start", "#000000", false, -90});
  }
  svg.end_group();
}

void begin_cells(SvgDocument& svg, const Layout& l) {
  const double side = l.cell * static_cast<double>(l.count);
  svg.rect({l.left, l.top}, side, side, "#ffffff", "matrix-area");
  // This group is left open on purpose: the cells come in later parts, and the last part closes
  // it.
  svg.begin_group("cells: the adjusted p-value of dependent (row) and cause (column)");
}

// The cells of rows first .. end - 1.
void draw_cells(SvgDocument& svg, const MatrixChart& chart, const Layout& l, std::size_t first,
                std::size_t end) {
  for (std::size_t y = first; y < end; ++y) {
    for (std::size_t x = 0; x < l.count; ++x) {
      const Point corner{l.left + static_cast<double>(x) * l.cell,
                         l.top + static_cast<double>(y) * l.cell};
      // One unit less than the cell, so the white area behind shows through as grid lines.
      const double inner = l.cell - 1;
      if (x == y) {
        svg.rect(corner, inner, inner, kDiagonalColour);
        continue;
      }
      // Row by row: the dependent picks the row and the cause the column.
      const double p = chart.p[y * l.count + x];
      svg.rect(corner, inner, inner, cell_colour(p), place_id("cell", y, x));
      if (l.with_text) {
        // White text on the darker half of the scale, which begins where p falls below about
        // 0.032: 0.05 keeps black text and 0.01 gets white.
        const bool dark = !std::isnan(p) && scale_place(p) > 0.5;
        svg.text({corner.x + inner / 2, corner.y + inner * 0.8}, cell_text(p),
                 {10, "middle", dark ? "#ffffff" : "#000000"});
      }
    }
  }
}

void draw_marks(SvgDocument& svg, const MatrixChart& chart, const Layout& l) {
  // Drawn after all cells, as later shapes in an SVG cover earlier ones.
  svg.begin_group("dots: adjusted p-value below 0.05");
  const double radius = std::max(2.5, l.cell * (l.with_text ? 0.1 : 0.24));
  for (std::size_t y = 0; y < l.count; ++y) {
    for (std::size_t x = 0; x < l.count; ++x) {
      // Written as a negated "less than" so that NaN, for which the comparison is false, is
      // skipped too. The unrounded p decides: 0.0496 gets a dot though its cell reads "0.050".
      if (x == y || !(chart.p[y * l.count + x] < kMarkedBelow)) continue;
      const double cx = l.left + (static_cast<double>(x) + 0.5) * l.cell - 0.5;
      // With text in the cell the dot moves to the upper part, clear of the number; otherwise it
      // sits in the centre.
      const double cy = l.top + static_cast<double>(y) * l.cell +
                        (l.with_text ? l.cell * 0.28 : l.cell * 0.5 - 0.5);
      svg.circle({cx, cy}, radius, kMarkColour);
    }
  }
  svg.end_group();
}

// The colour bar, p from 1 at its top to 0.001 at its foot.
void draw_legend(SvgDocument& svg, const Layout& l) {
  const double x = l.left + l.cell * static_cast<double>(l.count) + kMargin + 10;
  const double top = l.top;
  const double height = 200;
  const int steps = 40;
  svg.begin_group("legend: the colour of each adjusted p-value");
  svg.text({x, top - 10}, "adjusted p", {11, "start", "#000000", true});
  for (int s = 0; s < steps; ++s) {
    // Each strip is 5 high and takes the colour at its middle; the extra 0.5 overlaps the next
    // strip so that no seam shows.
    svg.rect({x, top + height * s / steps}, 18, height / steps + 0.5, colour_at((s + 0.5) / steps));
  }
  for (double p : {1.0, 0.1, 0.05, 0.01, 0.001}) {
    // Ticks use the same scale as the cells, so p = 0.1 lies a third of the way down.
    const double y = top + height * scale_place(p);
    svg.line({x + 18, y}, {x + 22, y}, {"#000000", 1});
    svg.text({x + 25, y + 4}, p == 0.001 ? "0.001 or less" : cell_text(p),
             {10, "start", "#000000"});
  }
  svg.rect({x, top + height + 14}, 18, 12, kNotFormedColour);
  svg.text({x + 25, top + height + 24}, "not formed", {10, "start", "#000000"});
  svg.circle({x + 9, top + height + 42}, 4, kMarkColour);
  svg.text({x + 25, top + height + 46}, "below 0.05", {10, "start", "#000000"});
  svg.end_group();
}

}  // namespace

bool is_summary_statistic(std::string_view name) {
  static const char* const kNames[] = {
      "usual_F",   "F_tau_mean", "F_tau_min", "F_tau_q05", "F_tau_q10", "F_tau_q15", "F_tau_q20",
      "F_tau_q25", "F_tau_q30",  "F_tau_q35", "F_tau_q40", "F_tau_q45", "F_tau_q50", "F_tau_q55",
      "F_tau_q60", "F_tau_q65",  "F_tau_q70", "F_tau_q75", "F_tau_q80", "F_tau_q85", "F_tau_q90",
      "F_tau_q95", "F_tau_max",  "MSE_F_5",   "MSE_F_10",  "MSE_F_20",  "MSE_F_40",  "MSE_F_100"};
  // Each comparison is between the text and a string_view, not between pointers, and upper and
  // lower case count as different.
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

int marked_cells(const MatrixChart& chart) {
  const std::size_t n = chart.names.size();
  int marked = 0;
  for (std::size_t y = 0; y < n; ++y) {
    for (std::size_t x = 0; x < n; ++x) {
      // The same test as in draw_marks; the two must agree, or the count in the title would differ
      // from the dots drawn.
      if (x != y && chart.p[y * n + x] < kMarkedBelow) ++marked;
    }
  }
  return marked;
}

// The parts can be formed separately, but their texts must be joined in this order: opening, rows
// of cells, closing. With 25 series there are five parts, three of them cells. Each function
// refers to `chart`, which has to outlive them all, but holds its own copy of the layout, a local
// of this function.
std::vector<std::function<std::string()>> matrix_chart_parts(const MatrixChart& chart) {
  const Layout l = layout(chart);
  std::vector<std::function<std::string()>> parts;
  parts.push_back([&chart, l] {
    SvgDocument svg(l.width, l.height);
    draw_titles(svg, chart, l, marked_cells(chart));
    draw_names(svg, chart, l);
    begin_cells(svg, l);
    return svg.take_part();
  });
  for (std::size_t first = 0; first < l.count; first += kRowsAPart) {
    const std::size_t end = std::min(l.count, first + kRowsAPart);
    parts.push_back([&chart, l, first, end] {
      SvgDocument svg = SvgDocument::part();
      draw_cells(svg, chart, l, first, end);
      return svg.take_part();
    });
  }
  parts.push_back([&chart, l] {
    SvgDocument svg = SvgDocument::part();
    // Closes the group of cells that begin_cells opened in the first part.
    svg.end_group();
    draw_marks(svg, chart, l);
    draw_legend(svg, l);
    return svg.finish();
  });
  return parts;
}

std::string matrix_chart_svg(const MatrixChart& chart) {
  std::string text;
  for (const std::function<std::string()>& part : matrix_chart_parts(chart)) text += part();
  return text;
}

}  // namespace pairs
