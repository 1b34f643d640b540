// The command line of quorvantelis-plot: defaults, both spellings of an option, and its usage errors.
#include "plot/plot_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plot {
namespace {

// An empty argument list leaves every option at its default. The periods file and the title are
// optionals, so "not given" stays distinct from any value, even an empty one.
TEST(PlotOptions, DefaultsReadTheRunsFilesInTheWorkingFolder) {
  const PlotOptions options = parse_plot_command_line({});
  EXPECT_EQ(options.action, PlotOptions::Action::kPlot);
  EXPECT_EQ(options.results, "quorvantelis_results.csv");
  EXPECT_FALSE(options.periods.has_value());
  EXPECT_EQ(options.statistics, (std::vector<std::string>{"usual_F", "F_tau_mean", "F_tau_q50", "MSE_F_40"}));
  EXPECT_EQ(options.out, "quorvantelis_pvalues.svg");
  EXPECT_FALSE(options.title.has_value());
}

TEST(PlotOptions, ValuesFollowTheOptionOrAnEqualsSign) {
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(joined);
    // The space after the comma in the statistics list must not end up in the second name: the
    // expected result is "MSE_F_5". The empty title must come back as a present but empty string,
    // not as an absent one.
    const std::vector<std::pair<std::string, std::string>> given = {
        {"--results", "r.csv"}, {"--periods", "p.csv"}, {"--statistics", "usual_F, MSE_F_5"},
        {"--out", "c.svg"},     {"--title", ""}};
    std::vector<std::string> args;
    for (const auto& [option, value] : given) {
      if (joined) {
        args.push_back(option + "=" + value);
      } else {
        // The braces insert two separate arguments, so the empty title is an argument of its own
        // here, while the joined spelling gives "--title=".
        args.insert(args.end(), {option, value});
      }
    }
    const PlotOptions options = parse_plot_command_line(args);
    EXPECT_EQ(options.results, "r.csv");
    EXPECT_EQ(options.periods, "p.csv");
    EXPECT_EQ(options.statistics, (std::vector<std::string>{"usual_F", "MSE_F_5"}));
    EXPECT_EQ(options.out, "c.svg");
    EXPECT_EQ(options.title, "");
  }
  // A help request counts even after another complete option.
  EXPECT_EQ(parse_plot_command_line({"--out", "a.svg", "--help"}).action, PlotOptions::Action::kHelp);
  EXPECT_EQ(parse_plot_command_line({"--version"}).action, PlotOptions::Action::kVersion);
}

TEST(PlotOptions, UsageErrorsNameTheOptionAndPointToHelp) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--results"}, "--results needs a file name"},
      {{"--out="}, "--out needs a file name"},
      {{"--statistics", "usual_F,,MSE_F_5"},
       "--statistics takes names separated by commas, not 'usual_F,,MSE_F_5'"},
      {{"--statistics="}, "--statistics needs a list of statistics"},
      {{"--title"}, "--title needs a title"},
      {{"--resultsx=r.csv"}, "unknown argument '--resultsx=r.csv'"},
      {{"results.csv"}, "unknown argument 'results.csv'"},
  };
  // Each message is matched whole, with the pointer to help added below. "--resultsx=r.csv" checks
  // that an option's name must match in full, not just by its beginning.
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args.front());
    try {
      parse_plot_command_line(args);
      // Reached only when parsing throws nothing; without it a wrongly accepted command line would
      // pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), message + " (see quorvantelis-plot --help)");
    }
  }
}

// The format: asked for, else told by --out's extension, else SVG; without
// --out the default file takes the format's extension.
TEST(PlotOptions, FormatComesFromTheOptionOrTheFilesExtension) {
  const struct {
    std::vector<std::string> args;
    ChartFormat format;
    std::string out;
  } cases[] = {
      {{}, ChartFormat::kSvg, "quorvantelis_pvalues.svg"},
      {{"--format", "png"}, ChartFormat::kPng, "quorvantelis_pvalues.png"},
      {{"--format=pdf"}, ChartFormat::kPdf, "quorvantelis_pvalues.pdf"},
      {{"--out", "c.PNG"}, ChartFormat::kPng, "c.PNG"},
      {{"--out", "sub.d/c.pdf"}, ChartFormat::kPdf, "sub.d/c.pdf"},
      {{"--out", "c"}, ChartFormat::kSvg, "c"},
      {{"--out", "c.txt"}, ChartFormat::kSvg, "c.txt"},
      {{"--out", "c.png", "--format", "svg"}, ChartFormat::kSvg, "c.png"},
      {{"--format", "pdf", "--out", "c.svg"}, ChartFormat::kPdf, "c.svg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    // Where the build draws no raster, PNG and PDF must be refused, whether asked for by the
    // option or by the extension. No options come back then, so the remaining checks are skipped.
    if (c.format != ChartFormat::kSvg && !renders_raster()) {
      EXPECT_THROW(parse_plot_command_line(c.args), UsageError);
      continue;
    }
    const PlotOptions options = parse_plot_command_line(c.args);
    EXPECT_EQ(options.format, c.format);
    EXPECT_EQ(options.out, c.out);
  }
  // The option's value must match exactly: "PNG" is refused here, although the extension in
  // "c.PNG" is accepted above. An empty value is an error too, not a request for the default.
  for (const char* format : {"jpg", "PNG", "", "svg "}) {
    EXPECT_THROW(parse_plot_command_line({"--format", format}), UsageError) << format;
  }
}

}  // namespace
}  // namespace plot
