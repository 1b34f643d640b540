// The table of a run: its caption, its cells taken from the results rows, and each format's text.
#include "table/run_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "table/table_options.h"
#include "table/table_text.h"

namespace table {
namespace {

// Checks the path from results rows to a printed table: run_table picks the requested statistics
// and builds caption, columns and cells, and table_text then writes them as CSV, Markdown or
// LaTeX. The rows here cover the full sample, periods 1 to 52, and two windows of 20 periods. They
// hold the awkward cases on purpose: NaN values, an absent F p-value, and a last window without
// any MSE_F_40 row.
std::vector<files::ResultRow> results() {
  return {{0, 1, 52, "usual_F", 8.817475, 0.01010101, 0.00056016556, ""},
          {0, 1, 52, "MSE_F_40", -5.639962, 0.47474748, std::nullopt, ""},
          {1, 1, 20, "usual_F", 5.3720403, 0.15151516, 0.017402178, ""},
          {1, 1, 20, "MSE_F_40", std::nan(""), std::nan(""), std::nullopt, ""},
          {2, 2, 21, "usual_F", 5.351925, 0.07070707, 0.01760751, ""}};
}

RunDescription chicken_and_egg(bool labelled) {
  RunDescription run{"lnchick", {"lnegg"}, 2, 2, 99, false, {}};
  if (labelled) {
    // One label for each of the 52 periods, so period p is labelled 1931 + p: period 20 is 1951.
    for (int year = 1932; year <= 1983; ++year) run.labels.push_back(std::to_string(year));
  }
  return run;
}

TEST(RunTable, CaptionStatesTheNullTheLagsTheSampleAndTheBootstrap) {
  RunDescription run = chicken_and_egg(true);
  run.wild = true;
  // The rows hold windows 0, 1 and 2, but the caption counts 2 rolling windows, since window 0 is
  // the full sample. Their length follows from the periods: 1 to 20 is 20.
  const RunTable t = run_table(results(), run, {"usual_F"});
  EXPECT_EQ(t.caption, (std::vector<std::string>{
                           "H0: lnegg does not Granger-cause lnchick",
                           "lags: P = 2 of lnchick, Q = 2 of lnegg", "sample: 1932 to 1983, n = 52",
                           "bootstrap: wild, numsim = 99",
                           "rolling windows of 20 periods: 2 (window 0 is the full sample)"}));
  // More than one cause is joined with "and" and turns "does" into "do".
  run.causes = {"lnegg", "rain"};
  EXPECT_EQ(run_table(results(), run, {"usual_F"}).caption.front(),
            "H0: lnegg and rain do not Granger-cause lnchick");
}

TEST(RunTable, AugmentationLagsAreToldApartFromTheTestedOnes) {
  RunDescription run = chicken_and_egg(false);
  // The augmentation lag is part of numlag: 3 - 1 leaves the 2 tested lags that the caption
  // states.
  run.numlag = 3;
  run.augment = 1;
  EXPECT_EQ(run_table(results(), run, {"usual_F"}).caption[1],
            "lags: P = 2 of lnchick, Q = 2 of lnegg, and 1 augmentation lag of each series, kept "
            "and never tested");
}

TEST(RunTable, LatexTableLongerThanAPageBreaksAcrossPages) {
  // The two sides of the limit: 40 rows still fit the plain table, 41 need the longtable.
  for (const std::size_t rows : {40, 41}) {
    SCOPED_TRACE(rows);
    RunTable t;
    t.caption = {"H0: x does not Granger-cause y"};
    t.columns = {"window", "first", "last", "usual_F"};
    t.rows.assign(rows, {"1", "2", "3", "4.5"});
    const std::string text = table_text(t, Format::kLatex);
    const bool long_table = rows > 40;
    EXPECT_EQ(text.find("\\begin{longtable}{lllr}") != std::string::npos, long_table);
    EXPECT_EQ(text.find("\\begin{table}") != std::string::npos, !long_table);
    if (long_table) {
      // The package note must be the very first line of the text, ahead of the table itself.
      EXPECT_TRUE(text.starts_with("% longer than a page: a longtable, which needs "
                                   "\\usepackage{longtable}\n"));
      // The header again at the top of every page.
      EXPECT_NE(text.find("\\endfirsthead\n\\hline\nwindow & first & last & usual\\_F \\\\\n"
                          "\\hline\n\\endhead\n"),
                std::string::npos);
    }
  }
}

TEST(RunTable, CellsAreTheResultsValuesAndTheirPeriodsLabels) {
  for (const bool labelled : {false, true}) {
    SCOPED_TRACE(labelled);
    // The statistics are asked for in the opposite order to the rows, and the columns must follow
    // the request.
    const RunTable t = run_table(results(), chicken_and_egg(labelled), {"MSE_F_40", "usual_F"});
    // MSE_F_40 gets no p_F column because none of its rows has that value, while usual_F does.
    EXPECT_EQ(t.columns, (std::vector<std::string>{"window", "first", "last", "MSE_F_40",
                                                   "MSE_F_40_p_bootstrap", "usual_F",
                                                   "usual_F_p_bootstrap", "usual_F_p_F"}));
    // A NaN in the results is printed as NaN, but a statistic with no row for a window leaves its
    // cells empty, as in window 2. Labels replace only the first and last periods, never the
    // window number.
    const std::vector<std::vector<std::string>> rows = {
        {"0", labelled ? "1932" : "1", labelled ? "1983" : "52", "-5.639962", "0.47474748",
         "8.817475", "0.01010101", "0.00056016556"},
        {"1", labelled ? "1932" : "1", labelled ? "1951" : "20", "NaN", "NaN", "5.3720403",
         "0.15151516", "0.017402178"},
        {"2", labelled ? "1933" : "2", labelled ? "1952" : "21", "", "", "5.351925", "0.07070707",
         "0.01760751"}};
    EXPECT_EQ(t.rows, rows);
  }
}

TEST(RunTable, StatisticThatNoSampleHasIsAUsageError) {
  // Missing from every row, unlike MSE_F_40, which is missing from one window and merely leaves
  // blanks.
  EXPECT_THROW(run_table(results(), chicken_and_egg(false), {"F_tau_q50"}), UsageError);
}

TEST(RunTable, EachFormatHoldsTheCaptionAndTheCells) {
  RunTable t;
  t.caption = {"H0: a_b does not Granger-cause y", "sample: 1 to 9"};
  t.columns = {"window", "first", "last", "usual_F"};
  // The cells carry characters that are special in only some formats: the bar is escaped in
  // Markdown alone, the ampersand in LaTeX alone, and CSV writes both as they are.
  t.rows = {{"0", "1983|Q1", "x&y", "8.5"}};
  EXPECT_EQ(table_text(t, Format::kCsv),
            "# H0: a_b does not Granger-cause y\n# sample: 1 to 9\n"
            "window,first,last,usual_F\n0,1983|Q1,x&y,8.5\n");
  // Markdown and LaTeX join the caption lines with semicolons and close them with a full stop,
  // while CSV gives each line its own # mark. The first three columns are left aligned, the
  // statistic right aligned.
  EXPECT_EQ(table_text(t, Format::kMarkdown),
            "Table: H0: a_b does not Granger-cause y; sample: 1 to 9.\n\n"
            "| window | first | last | usual_F |\n|:---|:---|:---|---:|\n"
            "| 0 | 1983\\|Q1 | x&y | 8.5 |\n");
  EXPECT_EQ(table_text(t, Format::kLatex),
            "\\begin{table}[htbp]\n\\centering\n"
            "\\caption{H0: a\\_b does not Granger-cause y; sample: 1 to 9.}\n"
            "\\begin{tabular}{lllr}\n\\hline\nwindow & first & last & usual\\_F \\\\\n\\hline\n"
            "0 & 1983|Q1 & x\\&y & 8.5 \\\\\n\\hline\n\\end{tabular}\n\\end{table}\n");
}

TEST(RunTable, LatexEscapesEverySpecialCharacter) {
  // Some replacements contain special characters themselves. The text must be escaped in one pass:
  // escaping the braces after the backslash would spoil the {} of \textbackslash{}.
  const std::pair<const char*, const char*> cases[] = {
      {"a_b", "a\\_b"},       {"50%", "50\\%"},   {"#1", "\\#1"},
      {"$x$", "\\$x\\$"},     {"{}", "\\{\\}"},   {"a&b", "a\\&b"},
      {"~", "\\textasciitilde{}"}, {"^", "\\textasciicircum{}"}, {"\\", "\\textbackslash{}"},
      {"plain 1983", "plain 1983"}};
  for (const auto& [text, escaped] : cases) EXPECT_EQ(latex_escaped(text), escaped) << text;
}

}  // namespace
}  // namespace table
