// The charts drawn: lines broken at NaN, axes that map p from the bottom up, the full sample's dots,
// and the legend's count of the windows without a value.
#include "plot/chart.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "plot/chart_style.h"

namespace plot {
namespace {

// The text of the group whose description starts with `description`.
std::string group(const std::string& svg, const std::string& description) {
  // The text runs from the description to the next closing tag, so a group nested inside would cut
  // it short. A missing group gives an empty string, in which a count is 0: a test for absence
  // passes then too, and needs another check that the group exists.
  const std::size_t start = svg.find("<desc>" + description);
  if (start == std::string::npos) return {};
  return svg.substr(start, svg.find("</g>", start) - start);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search goes on one character after each hit, so overlapping matches count as well. With
  // the tags searched for here it makes no difference.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The blank before the name keeps "width" from matching inside "stroke-width". The first match
// counts, so pass a single element or text that starts with it. A missing attribute gives NaN,
// which fails the comparisons made with it.
double attribute(const std::string& element, const std::string& name) {
  std::smatch match;
  if (!std::regex_search(element, match, std::regex(" " + name + "=\"([-0-9.]+)\""))) return NAN;
  return std::stod(match[1]);
}

// In the SVG's pixels, where y grows downwards: bottom is the larger number, and p = 0 lies there.
struct PlotArea {
  double left, top, right, bottom;
};

// Finds the rectangle by its id, which ties these tests to that id in the drawing. Without it
// substr throws and the test fails at once.
PlotArea plot_area(const std::string& svg) {
  const std::size_t start = svg.find("<rect id=\"plot-area\"");
  const std::string rect = svg.substr(start, svg.find("/>", start) - start);
  const double x = attribute(rect, "x"), y = attribute(rect, "y");
  return {x, y, x + attribute(rect, "width"), y + attribute(rect, "height")};
}

// Reads the first points attribute in the text, of a polyline or a polygon alike. To read a later
// shape, pass the text from that shape on.
std::vector<Point> polyline_points(const std::string& text) {
  std::smatch match;
  std::regex_search(text, match, std::regex("points=\"([^\"]*)\""));
  std::vector<Point> points;
  // Copied into a string of its own because the regex iterators point into it for as long as the
  // loop runs.
  const std::string list = match[1];
  const std::regex pair("([-0-9.]+),([-0-9.]+)");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), pair); it != std::sregex_iterator(); ++it) {
    points.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  }
  return points;
}

// The chart under the heading the results alone give, or under `title`.
std::string svg_of(const ChartData& chart, const std::optional<std::string>& title) {
  // The run's design is left empty, so the title is the plain one and no files are needed.
  return chart_svg(chart, chart_heading(chart, {}, title));
}

// Point i belongs to the window that ends at period first_last + i: six values from 40 end at
// periods 40 to 45. Notes are left empty, and NaN in p marks a window without a value.
Series series(const std::string& statistic, int first_last, const std::vector<float>& p, float full) {
  Series s{statistic, {}, full, ""};
  for (std::size_t i = 0; i < p.size(); ++i) s.points.push_back({first_last + static_cast<int>(i), p[i], ""});
  return s;
}

// Six windows of 40 periods need a sample of 45. usual_F has a gap at period 42 and a full-sample
// value of 0, while F_tau_mean has gaps at 41 and 44 and no full-sample value. The tests below
// count lines and dots from this layout.
ChartData windows_chart() {
  ChartData chart;
  chart.window_length = 40;
  chart.sample_first = 1;
  chart.sample_last = 45;
  chart.series = {series("usual_F", 40, {0, 1, NAN, 0.5f, 0.25f, 0.75f}, 0.0f),
                  series("F_tau_mean", 40, {0.5f, NAN, 0.4f, 0.3f, NAN, 0.2f}, NAN)};
  return chart;
}

TEST(Chart, LinesMapPFromTheBottomUpAndBreakAtNaN) {
  const std::string svg = svg_of(windows_chart(), std::nullopt);
  const PlotArea area = plot_area(svg);
  const std::string usual = group(svg, "usual_F:");
  // The NaN at period 42 splits the six values into a line of two points and one of three. A line
  // drawn across the gap would give one polyline.
  ASSERT_EQ(count(usual, "<polyline"), 2);
  const std::vector<Point> first = polyline_points(usual);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_DOUBLE_EQ(first[0].x, area.left);   // period 40, the first window's end
  EXPECT_DOUBLE_EQ(first[0].y, area.bottom);  // p = 0
  EXPECT_DOUBLE_EQ(first[1].y, area.top);     // p = 1
  // The inner search finds the first line, and the outer one starts a character later, so the text
  // begins at the second.
  const std::vector<Point> second = polyline_points(usual.substr(usual.find("<polyline", usual.find("<polyline") + 1)));
  ASSERT_EQ(second.size(), 3u);
  EXPECT_DOUBLE_EQ(second[2].x, area.right);  // period 45, the last window's end
  // p = 0.5 lies midway between top and bottom, which together with the ends checked above shows
  // that the scale is linear.
  EXPECT_NEAR(second[0].y, (area.top + area.bottom) / 2, 0.01);
  // A point alone between NaNs is a dot.
  const std::string mean = group(svg, "F_tau_mean:");
  // 0.5 and 0.2 have no neighbour to be joined to and would vanish as lines of one point. They
  // become the two dots, and 0.4 and 0.3 the one line.
  EXPECT_EQ(count(mean, "<polyline"), 1);
  EXPECT_EQ(count(mean, "<circle"), 2);
}

TEST(Chart, ReferenceLinesStandAtFiveAndTenPercent) {
  const std::string svg = svg_of(windows_chart(), std::nullopt);
  const PlotArea area = plot_area(svg);
  std::vector<double> heights;
  // The dash pattern is what tells the reference lines from the grid and the axes. If another line
  // in the drawing took the pattern 6 4, the count below would change.
  const std::regex dashed("<line[^>]*stroke-dasharray=\"6 4\"[^>]*/>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), dashed); it != std::sregex_iterator(); ++it) {
    const std::string line = it->str();
    EXPECT_EQ(attribute(line, "y1"), attribute(line, "y2"));
    // Turns the pixel height back into a p-value: the distance up from the bottom as a share of
    // the plot's height.
    heights.push_back((area.bottom - attribute(line, "y1")) / (area.bottom - area.top));
  }
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_NEAR(heights[0], 0.05, 1e-4);
  EXPECT_NEAR(heights[1], 0.10, 1e-4);
}

TEST(Chart, FullSampleHasAMarkerPerKnownPValueAndALegendLine) {
  const std::string svg = svg_of(windows_chart(), std::nullopt);
  const std::string full = group(svg, "full sample:");
  // F_tau_mean's full-sample p-value is NaN: usual F's marker and its label's.
  EXPECT_EQ(count(full, "<circle"), 2);
  // The second series would be marked by a polygon, so none at all means that the NaN was not
  // drawn as some number.
  EXPECT_EQ(count(full, "<polygon"), 0);
  EXPECT_NE(full.find(">0.0000</text>"), std::string::npos);
  // The marker takes the colour of its line, which is how the reader matches the two.
  EXPECT_NE(full.find("fill=\"" + std::string(series_stroke(0).colour) + "\""), std::string::npos);
  EXPECT_NE(svg.find(">full sample 0.0000</text>"), std::string::npos);
  // The missing full-sample value is spelt out in the legend, since there is no marker to show it.
  EXPECT_NE(svg.find(">full sample NaN</text>"), std::string::npos);
  EXPECT_NE(svg.find(">usual F</text>"), std::string::npos);
  EXPECT_NE(svg.find(">mean of F(tau)</text>"), std::string::npos);
}

TEST(Chart, TitlesAndLabelsAreTheirsToChoose) {
  ChartData chart = windows_chart();
  EXPECT_NE(svg_of(chart, std::nullopt).find(">Bootstrap p-values, rolling windows of 40 periods</text>"),
            std::string::npos);
  // One label for each period from 1 to 45. The first window ends at period 40, so Q40 must appear
  // on the axis, with its ampersand escaped.
  for (int t = 0; t < 45; ++t) chart.labels.push_back("Q" + std::to_string(t + 1) + "&");
  const std::string svg = svg_of(chart, "Eggs & chickens");
  EXPECT_NE(svg.find(">Eggs &amp; chickens</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Q40&amp;</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">Bootstrap p-values"), std::string::npos);
  // An empty title is not the same as none given: it removes the heading, while nullopt asks for
  // the default one. The title is found by its bold type, so no other text in the chart may be
  // bold.
  EXPECT_EQ(count(svg_of(chart, ""), "font-weight=\"bold\""), 0);
}

TEST(Chart, FullSampleAloneIsADotChart) {
  // No series has points and window_length is left alone, which makes the chart switch from lines
  // over time to one row for each statistic.
  ChartData chart;
  chart.sample_first = 1;
  chart.sample_last = 52;
  chart.series = {{"usual_F", {}, 0.0f, ""}, {"F_tau_q50", {}, 0.752f, ""}, {"MSE_F_100", {}, NAN, ""}};
  const std::string svg = svg_of(chart, std::nullopt);
  EXPECT_NE(svg.find(">Bootstrap p-values, full sample of 52 periods</text>"), std::string::npos);
  EXPECT_EQ(count(svg, "<polyline"), 0);
  const PlotArea area = plot_area(svg);
  // The second series' marker is a square, centred on its p-value.
  const std::string median = group(svg, "F_tau_q50:");
  ASSERT_EQ(count(median, "<polygon"), 1);
  // The reader of polylines works here because a polygon keeps its corners in the same attribute.
  const std::vector<Point> square = polyline_points(median.substr(median.find("<polygon")));
  ASSERT_EQ(square.size(), 4u);
  // The first two corners lie on the left and right sides, so their mean is the centre. In this
  // chart p runs from left to right: 0.752 lies 75.2 % of the way across the plot.
  const double cx = (square[0].x + square[1].x) / 2;
  EXPECT_NEAR((cx - area.left) / (area.right - area.left), 0.752, 1e-4);
  EXPECT_NE(median.find(">0.7520</text>"), std::string::npos);
  // A missing value gets the text NaN and no marker of either shape, so it cannot be read as a
  // p-value.
  EXPECT_EQ(count(group(svg, "MSE_F_100:"), "<circle") + count(group(svg, "MSE_F_100:"), "<polygon"), 0);
  EXPECT_NE(group(svg, "MSE_F_100:").find(">NaN</text>"), std::string::npos);
}

// One series over windows ending at periods 40, 41, ...; an empty note for a
// window with a p-value.
ChartData noted_chart(const std::vector<std::pair<float, std::string>>& windows, float full,
                      const std::string& full_note) {
  // The sample ends with the last window: five windows from period 40 end at 44, which is 39 + 5.
  ChartData chart;
  chart.window_length = 40;
  chart.sample_first = 1;
  chart.sample_last = 39 + static_cast<int>(windows.size());
  Series s{"usual_F", {}, full, full_note};
  for (std::size_t i = 0; i < windows.size(); ++i) {
    s.points.push_back({40 + static_cast<int>(i), windows[i].first, windows[i].second});
  }
  chart.series = {s};
  return chart;
}

// The legend tells each reason once, under the line that says how the
// windows are marked; the rarest reasons share a line.
TEST(Chart, LegendCountsTheWindowsWithoutAValueByNote) {
  const std::pair<float, std::string> law = {NAN, "aliased: law"}, value = {0.5f, ""}, bare = {NAN, ""};
  const std::string heading = "no value: a gap in the line, marked above";
  // In the third case b has 3 windows and c has 2. The notes d and e and the bare NaN have one
  // each, and share the line of 3 other windows. So neither d nor e may be named, nor the bare NaN
  // counted separately.
  const struct {
    std::vector<std::pair<float, std::string>> windows;
    float full;
    std::string full_note;
    std::vector<std::string> lines;   // in this order
    std::vector<std::string> absent;
  } cases[] = {
      {{value, law, law, value, bare},
       0.0f,
       "",
       {"usual F", "full sample 0.0000", heading, "no value in 2 windows: aliased: law", "NaN in 1 window"},
       {"NaN in every window"}},
      {{law, value, law, law},
       NAN,
       "aliased: law Petrol_1",
       {"no value in the full sample: aliased: law Petrol_1", heading, "no value in 3 windows: aliased: law"},
       {"full sample NaN", "no value in 1 "}},
      // The rarest notes share one line.
      {{{NAN, "c"}, {NAN, "b"}, {NAN, "b"}, {NAN, "d"}, {NAN, "c"}, {NAN, "b"}, {NAN, "e"}, bare},
       NAN,
       "",
       {"full sample NaN", "no value in 3 windows: b", "no value in 2 windows: c",
        "no value in 3 other windows"},
       {": d<", ": e<", "NaN in 1 window"}},
      {{{NAN, "aliased: law Petrol_1 Petrol_2 Petrol_3"}, {NAN, "R&D <x>"}, {NAN, "R&D <x>"}},
       0.5f,
       "",
       {"no value in 2 windows: R&amp;D &lt;x&gt;",
        "no value in 1 window: aliased: law Petrol_1 Petrol_2..."},
       {"Petrol_3"}},
      // Without a note the windows are marked and counted all the same.
      {{value, bare, value}, 0.5f, "", {"full sample 0.5000", heading, "NaN in 1 window"}, {"no value in"}},
      {{bare, bare}, NAN, "", {"full sample NaN", "NaN in every window", "NaN in 2 windows"}, {"no value in"}},
      {{value, value}, 0.5f, "", {"full sample 0.5000"}, {"NaN", "no value", "windows without a value"}},
  };
  for (const auto& c : cases) {
    // The last expected line serves as the case's name in a failure, so `lines` must not be empty.
    SCOPED_TRACE(c.lines.back());
    const std::string svg = svg_of(noted_chart(c.windows, c.full, c.full_note), std::nullopt);
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      // The search starts at the previous hit, so lines in the wrong order fail even when all are
      // present. The bracket and the closing tag make it match the whole text, so a longer line
      // that contains it does not count.
      const std::size_t found = svg.find(">" + line + "</text>", at);
      EXPECT_NE(found, std::string::npos) << line;
      // After a miss the position stays, so one missing line does not make the following ones fail
      // too.
      if (found != std::string::npos) at = found;
    }
    // Searched for in the whole drawing and not just the legend, so the text may not turn up in a
    // title or description either.
    for (const std::string& text : c.absent) EXPECT_EQ(svg.find(text), std::string::npos) << text;
  }
}

// A reason's row above the plot marks each window without a value once,
// however many series lack it, runs of windows as one bar over their periods;
// the legend names the series when not all have the reason.
TEST(Chart, WindowsWithoutAValueAreMarkedOncePerReason) {
  ChartData chart;
  chart.window_length = 40;
  chart.sample_first = 1;
  chart.sample_last = 49;
  chart.series = {series("usual_F", 40, {0.5f, NAN, NAN, 0.5f, NAN, 0.5f, 0.5f, 0.5f, NAN, NAN}, 0.5f),
                  series("MSE_F_40", 40, {0.5f, NAN, 0.5f, 0.5f, NAN, 0.5f, 0.5f, 0.5f, 0.5f, NAN}, 0.5f),
                  series("F_tau_mean", 40, std::vector<float>(10, 0.25f), 0.5f)};
  // usual_F lacks a value in the windows ending at 41, 42, 44, 48 and 49, MSE_F_40 at 41, 44 and
  // 49. The third series lacks none and must not be named with the reason.
  for (std::size_t s = 0; s < 2; ++s) {
    for (WindowPoint& point : chart.series[s].points) point.note = std::isnan(point.p) ? "aliased: law" : "";
  }
  const std::string svg = svg_of(chart, std::nullopt);
  // The windows are counted once over both series: 5, where adding 5 and 3 would give 8.
  EXPECT_NE(svg.find(">no value in 5 windows: aliased: law</text>"), std::string::npos);
  EXPECT_NE(svg.find(">of usual F, MSE-F, 40 periods</text>"), std::string::npos);
  const PlotArea area = plot_area(svg);
  const std::string marks = group(svg, "windows without a value");
  // Windows ending at 41-42, 44 and 48-49: three bars, each reaching past its
  // periods by half a period.
  const double period = (area.right - area.left) / 9;
  const std::regex bar("<rect x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" width=\"([-0-9.]+)\" height=\"([-0-9.]+)\"");
  std::vector<std::pair<double, double>> bars;
  for (auto it = std::sregex_iterator(marks.begin(), marks.end(), bar); it != std::sregex_iterator(); ++it) {
    bars.push_back({std::stod((*it)[1]), std::stod((*it)[1]) + std::stod((*it)[3])});
    // The bar's lower edge must stay above the plot, so that marks do not cover the lines.
    EXPECT_LT(std::stod((*it)[2]) + std::stod((*it)[4]), area.top);
  }
  const std::pair<int, int> runs[] = {{41, 42}, {44, 44}, {48, 49}};
  ASSERT_EQ(bars.size(), 3u);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    // The run 41 to 42 reaches from 0.5 to 2.5 steps right of the plot's left edge. The half step
    // at each side gives the single window 44 a bar one period wide. The last run ends at 9.5
    // steps, half a step past the plot's right edge.
    EXPECT_NEAR(bars[i].first, area.left + period * (runs[i].first - 40 - 0.5), 0.02) << i;
    EXPECT_NEAR(bars[i].second, area.left + period * (runs[i].second - 40 + 0.5), 0.02) << i;
  }
}

// Full-sample values close together keep their labels apart, each beside a
// marker of its series' shape, and within the plot's height.
TEST(Chart, FullSampleLabelsDoNotOverlap) {
  ChartData chart = windows_chart();
  // Three values crowd at the bottom, 0.031, 0.03 and 0. At their true heights the labels would
  // cover each other, and there is no room to push them below the plot.
  chart.series = {series("usual_F", 40, {0.5f, 0.5f}, 0.031f), series("F_tau_mean", 40, {0.5f, 0.5f}, 0.03f),
                  series("F_tau_q50", 40, {0.5f, 0.5f}, 0.0f), series("MSE_F_40", 40, {0.5f, 0.5f}, 0.9f)};
  const std::string svg = svg_of(chart, std::nullopt);
  const PlotArea area = plot_area(svg);
  const std::string full = group(svg, "full sample:");
  std::vector<double> baselines;
  for (const char* label : {">0.0310<", ">0.0300<", ">0.0000<", ">0.9000<"}) {
    const std::size_t end = full.find(label);
    ASSERT_NE(end, std::string::npos) << label;
    // Goes back from the label to the opening of its text element, so that the attributes read are
    // its own and not a neighbour's.
    const std::string text = full.substr(full.rfind("<text", end), end - full.rfind("<text", end));
    EXPECT_GE(attribute(text, "font-size"), 14);
    baselines.push_back(attribute(text, "y"));
  }
  std::sort(baselines.begin(), baselines.end());
  // Once sorted, neighbours in height are compared, whichever series they belong to. A type size
  // of at least 14 with baselines 16 apart leaves the lines of text clear of each other.
  for (std::size_t i = 1; i < baselines.size(); ++i) EXPECT_GE(baselines[i] - baselines[i - 1], 16) << i;
  // A baseline may lie a little below the plot because a label centred on p = 0 has half its
  // height under the bottom edge.
  EXPECT_LE(baselines.back(), area.bottom + 6);
  EXPECT_GE(baselines.front(), area.top);
  EXPECT_EQ(count(full, "<circle"), 2);  // usual F's marker and its label's
  // The other three series have polygon shapes, each drawn at its value and again beside its
  // label: 3 times 2.
  EXPECT_EQ(count(full, "<polygon"), 6);
}

// Thousands of windows are drawn in thin lines; a few in the series' width.
TEST(Chart, CrowdedWindowsAreDrawnThin) {
  for (const int windows : {20, 1609}) {
    SCOPED_TRACE(windows);
    ChartData chart;
    chart.window_length = 250;
    chart.sample_first = 1;
    chart.sample_last = 249 + windows;
    std::vector<float> p;
    // Steps of 37 modulo 100 give 0, 0.37, 0.74, 0.11 and so on: jagged lines within 0 and 0.99.
    // There is no NaN, so each series is one unbroken polyline and the first one found is the
    // whole line.
    for (int i = 0; i < windows; ++i) p.push_back(static_cast<float>((i * 37) % 100) / 100);
    chart.series = {series("usual_F", 250, p, 0.5f), series("F_tau_mean", 250, p, 0.5f)};
    const std::string svg = svg_of(chart, std::nullopt);
    for (const char* name : {"usual_F:", "F_tau_mean:"}) {
      const std::string line = group(svg, name);
      // Compares two truths: the width is 1 exactly when there are more than 1000 windows. So 20
      // windows must not be drawn thin either.
      EXPECT_EQ(attribute(line.substr(line.find("<polyline")), "stroke-width") == 1, windows > 1000) << name;
    }
  }
}

TEST(Chart, LegendLinesOfNotesStackAndAWideLegendWidensTheChart) {
  // Two long notes, each for one window, and a long one for the full sample give the legend
  // several wide lines.
  const std::string svg = svg_of(
      noted_chart({{NAN, "formed at 12 of 159 split points"}, {NAN, "rank-deficient part"}, {0.5f, ""}}, NAN,
                  "no split point formed"),
      std::nullopt);
  std::vector<double> heights;
  for (const char* line : {">usual F<", ">no value in the full sample: no split point formed<",
                           ">no value in 1 window: formed at 12 of 159 split points<",
                           ">no value in 1 window: rank-deficient part<"}) {
    const std::size_t end = svg.find(line);
    ASSERT_NE(end, std::string::npos) << line;
    // The y belongs to the text element that holds the line, whose opening tag is the nearest one
    // before it.
    const std::size_t start = svg.rfind("<text", end);
    heights.push_back(attribute(svg.substr(start, end - start), "y"));
  }
  // The lines are listed from top to bottom, so a negative step means a wrong order and a small
  // one means overlapping text.
  for (std::size_t i = 1; i < heights.size(); ++i) EXPECT_GE(heights[i] - heights[i - 1], 12) << i;
  const PlotArea area = plot_area(svg);
  // The plot keeps its width however long the notes are. The room for them comes from a wider
  // drawing, which must still hold the plot's right edge.
  EXPECT_GE(area.right - area.left, 540);
  const double width = attribute(svg.substr(svg.find("<svg")), "width");
  EXPECT_GT(width, 900);
  EXPECT_LT(area.right, width);
}

TEST(Chart, DotChartTellsWhyAFullSampleValueIsMissing) {
  ChartData chart;
  chart.sample_first = 1;
  chart.sample_last = 52;
  chart.series = {{"usual_F", {}, NAN, "aliased: law & order"}, {"MSE_F_100", {}, NAN, ""}};
  const std::string svg = svg_of(chart, std::nullopt);
  const std::string usual = group(svg, "usual_F:");
  // The missing value has no marker, and its row says both NaN and why. The second series has no
  // note, so its row gives no reason.
  EXPECT_EQ(count(usual, "<circle"), 0);
  EXPECT_NE(usual.find(">no value: aliased: law &amp; order</text>"), std::string::npos);
  EXPECT_NE(usual.find(">NaN</text>"), std::string::npos);
  EXPECT_EQ(group(svg, "MSE_F_100:").find("no value"), std::string::npos);
}

TEST(Chart, SeriesStrokesStayDistinct) {
  std::set<std::pair<std::string_view, std::string_view>> strokes;
  // Colour and dashes count as a pair: a colour may come back with other dashes. The set drops
  // repeats, so its size is 24 just when all the pairs differ.
  for (std::size_t i = 0; i < 24; ++i) strokes.insert({series_stroke(i).colour, series_stroke(i).dashes});
  EXPECT_EQ(strokes.size(), 24u);
}

TEST(Chart, LongNotesAreCutAtABlank) {
  // A note of 32 bytes, like the second, is shown whole. The third has 33 and is cut back to the
  // last blank that fits, after "split". Without a blank to cut at, 32 bytes are kept. In the last
  // case 31 bytes precede the two of the accented letter, so byte 32 would split it and the letter
  // is dropped.
  const std::pair<std::string, std::string> cases[] = {
      {"aliased: law", "aliased: law"},
      {"formed at 12 of 159 split points", "formed at 12 of 159 split points"},
      {"formed at 12 of 1590 split points", "formed at 12 of 1590 split..."},
      {"aliased:law_Petrol_1_Petrol_2_Petrol_3", "aliased:law_Petrol_1_Petrol_2_Pe..."},
      // Cut inside the two bytes of "é", which stays whole or goes.
      {"aliased:law_Petrol_1_Petrol_2_P\xC3\xA9trol", "aliased:law_Petrol_1_Petrol_2_P..."},
  };
  for (const auto& [note, shown] : cases) EXPECT_EQ(shown_note(note), shown) << note;
}

// Whatever number it is given, the text is whole, the infinities spelt as
// the results table spells them; as in the report, a p-value that rounds to
// zero shows no minus sign.
TEST(Chart, PValueTextsOfExtremeNumbersAreWhole) {
  // Far too small for four decimals, so both signs of it must give plain 0.0000.
  const float tiny = std::numeric_limits<float>::denorm_min();
  // The large floats are written out in all their digits: FLT_MAX has 39 before the point, and a
  // text buffer sized for p-values would cut it. The sign is dropped when the rounded text is
  // zero, as for -0.00004, and kept for -0.5. 0.04996 rounds up to 0.0500.
  const std::pair<float, const char*> cases[] = {
      {1e30f, "1000000015047466219876688855040.0000"},
      {-1e30f, "-1000000015047466219876688855040.0000"},
      {FLT_MAX, "340282346638528859811704183484516925440.0000"},
      {-FLT_MAX, "-340282346638528859811704183484516925440.0000"},
      {tiny, "0.0000"}, {-tiny, "0.0000"}, {-0.0f, "0.0000"}, {-0.00004f, "0.0000"},
      {-0.5f, "-0.5000"}, {0.04996f, "0.0500"},
      {NAN, "NaN"}, {INFINITY, "Inf"}, {-INFINITY, "-Inf"}};
  for (const auto& [p, text] : cases) EXPECT_EQ(pvalue_text(p), text) << p;
}

TEST(Chart, StatisticsHaveReadersNames) {
  // What follows F_tau_ decides the wording: a plain number is a split point, q with digits a
  // quantile, and q50 is called the median. F_tau_qx fits none of these and is shown unchanged, so
  // an unknown statistic still gets a label.
  const std::pair<const char*, const char*> cases[] = {
      {"usual_F", "usual F"},           {"F_tau_mean", "mean of F(tau)"},
      {"F_tau_min", "minimum of F(tau)"}, {"F_tau_max", "maximum of F(tau)"},
      {"F_tau_q05", "5 % quantile of F(tau)"}, {"F_tau_q50", "median of F(tau)"},
      {"F_tau_q95", "95 % quantile of F(tau)"}, {"F_tau_17", "F(tau = 17)"},
      {"MSE_F_100", "MSE-F, 100 periods"}, {"F_tau_qx", "F_tau_qx"}};
  for (const auto& [statistic, label] : cases) EXPECT_EQ(statistic_label(statistic), label);
}

}  // namespace
}  // namespace plot
