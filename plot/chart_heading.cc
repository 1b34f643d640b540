// The null hypothesis and the design in words, set over the chart.
#include "plot/chart_heading.h"

#include "files/input_file.h"
#include "files/run_description.h"
#include "plot/chart.h"
#include "plot/chart_style.h"

namespace plot {
namespace {

// The lines of the heading, each its type's size and a gap below.
constexpr double kHeadingMargin = 10, kTitleLine = kTitleSize + 10,
                 kSubtitleLine = kSubtitleSize + 8;

std::string sample_words(const ChartData& chart) {
  if (chart.has_windows()) {
    return files::rolling_windows(chart.window_length);
  }
  return "full sample of " + files::counted(chart.sample_last - chart.sample_first + 1, "period");
}

// "2 lags; ordinary bootstrap, 99 samples", as far as the parameter file tells.
std::vector<std::string> design_parts(const RunDesign& design) {
  std::vector<std::string> parts;
  // numlag includes the augmenting lags, so they are taken off here and told in a part of their
  // own: numlag 3 with augment 1 leaves 2.
  if (design.numlag) parts.push_back(files::counted(*design.numlag - design.augment, "lag"));
  if (design.augment > 0) parts.push_back(files::augmentation_words(design.augment));
  std::string bootstrap;
  if (design.iwild)
    bootstrap = std::string(files::bootstrap_kind(*design.iwild == 1)) + " bootstrap";
  // Kind and sample count share one part. Either may be missing, and the comma is set only when a
  // kind stands before it.
  if (design.numsim) {
    bootstrap += (bootstrap.empty() ? "" : ", ") + files::counted(*design.numsim, "sample");
  }
  if (!bootstrap.empty()) parts.push_back(bootstrap);
  return parts;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

}  // namespace

ChartHeading chart_heading(const ChartData& chart, const RunDesign& design,
                           const std::optional<std::string>& title) {
  // A given title drops the subtitle too. If it is empty, nothing is drawn and heading_height
  // leaves just the two margins.
  if (title) return {*title, ""};
  std::vector<std::string> parts = design_parts(design);
  // The default title tells the p-values and the sample already.
  if (!design.dependent || design.causes.empty()) return {default_title(chart), joined(parts)};
  // With the hypothesis as title, the subtitle has to say what is plotted and over which sample,
  // before and after the design.
  parts.insert(parts.begin(), "bootstrap p-values");
  parts.push_back(sample_words(chart));
  return {files::null_hypothesis(*design.dependent, design.causes), joined(parts)};
}

// Must add up the same lines as draw_heading, or the chart would run into the text. Title and
// subtitle take 10 + 30 + 23 + 10 = 73 pixels, neither takes 20.
double heading_height(const ChartHeading& heading) {
  double height = kHeadingMargin;
  if (!heading.title.empty()) height += kTitleLine;
  if (!heading.subtitle.empty()) height += kSubtitleLine;
  return height + kHeadingMargin;
}

void draw_heading(SvgDocument& svg, double width, const ChartHeading& heading) {
  double y = kHeadingMargin;
  if (!heading.title.empty()) {
    // y moves to the line's lower edge first and the text is placed 6 above it: the title at 34, a
    // subtitle under it at 57.
    y += kTitleLine;
    svg.text({width / 2, y - 6}, heading.title, {kTitleSize, "middle", "#000000", true});
  }
  if (!heading.subtitle.empty()) {
    y += kSubtitleLine;
    svg.text({width / 2, y - 6}, heading.subtitle, {kSubtitleSize, "middle", kMutedText});
  }
}

}  // namespace plot
