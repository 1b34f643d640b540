// The chart's heading: the null hypothesis from the names and parameter files, and what stands in for missing ones.
#include "plot/chart_heading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/parameter_file.h"

namespace plot {
namespace {

namespace fs = std::filesystem;

// A folder of the files quorvantelis-prepare writes beside the results.
class ChartHeadingTest : public testing::Test {
 protected:
  // mkdtemp writes the folder's real name over the X's in place, hence the changeable string and
  // data(). Each test gets a fresh folder, so no file of one test is seen by the next.
  void SetUp() override {
    std::string pattern = testing::TempDir() + "/chart_heading_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The stream is a temporary, flushed and closed at the end of the statement, so the file is
  // whole before anything reads it. Opening it replaces an earlier file of that name, which lets a
  // test rewrite its files in a loop.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // Only the four numbers that the headings vary are parameters. The file says lengthwindow 20 in
  // every case, even where the chart has no windows, so the heading's periods must come from the
  // chart.
  void write_parameters(int numlag, int numcause, int numsim, int iwild) {
    files::RunParameters p;
    p.n = 52;
    p.numvarreadin = 3;
    p.numlag = numlag;
    p.numcause = numcause;
    p.numsim = numsim;
    p.iwild = iwild;
    p.lengthwindow = 20;
    write(files::kParameterFileName, files::parameter_file_text(p));
  }
  // Reads the folder anew on each call, so a file written between two calls changes the next
  // heading.
  ChartHeading heading(const ChartData& chart, const std::optional<std::string>& title = std::nullopt) {
    return chart_heading(chart, read_run_design(folder_.string()), title);
  }

  fs::path folder_;
};

// A length of 0 stands for a chart of the full sample alone, here 52 periods.
ChartData windows_of(int length) {
  ChartData chart;
  chart.window_length = length;
  chart.sample_first = 1;
  chart.sample_last = 52;
  return chart;
}

// The first row is the variable explained, and the causing columns stand at the end. The name
// column is cut short, as in chicke_1, so the title has to take its words from the second column.
constexpr const char* kNames =
    "name,column,lag\nchicken,chicken,0\nchicke_1,chicken,1\nchicke_2,chicken,2\nconst,,\n"
    "egg_1,egg,1\negg_2,egg,2\n";

TEST_F(ChartHeadingTest, TellsTheNullAndTheDesign) {
  // With numcause 2 the last two rows, egg_1 and egg_2, share the column egg, which is named once.
  // Two columns turn "does not" into "do not" and are joined by "and", three also by a comma. One
  // lag and one sample take the singular.
  const struct {
    const char* names;
    int numlag, numcause, numsim, iwild;
    int window;
    ChartHeading heading;
  } cases[] = {
      {kNames, 2, 2, 99, 0, 20,
       {"H0: egg does not Granger-cause chicken",
        "bootstrap p-values; 2 lags; ordinary bootstrap, 99 samples; rolling windows of 20 periods"}},
      {kNames, 2, 2, 999, 1, 0,
       {"H0: egg does not Granger-cause chicken",
        "bootstrap p-values; 2 lags; wild bootstrap, 999 samples; full sample of 52 periods"}},
      // The causing columns are the last numcause: here egg's second lag alone.
      {kNames, 2, 1, 99, 0, 20,
       {"H0: egg does not Granger-cause chicken",
        "bootstrap p-values; 2 lags; ordinary bootstrap, 99 samples; rolling windows of 20 periods"}},
      {"name,column,lag\ny,lnchick,0\ny_1,lnchick,1\nconst,,\na_1,lnegg,1\nb_1,\"milk, raw\",1\n", 1, 2, 1, 0,
       20,
       {"H0: lnegg and milk, raw do not Granger-cause lnchick",
        "bootstrap p-values; 1 lag; ordinary bootstrap, 1 sample; rolling windows of 20 periods"}},
      {"name,column,lag\ny,y,0\nconst,,\na,a,0\nb,b,0\nc,c,0\n", 0, 3, 9, 0, 20,
       {"H0: a, b and c do not Granger-cause y",
        "bootstrap p-values; 0 lags; ordinary bootstrap, 9 samples; rolling windows of 20 periods"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading.title + " / " + c.heading.subtitle);
    write("quorvantelis_names.csv", c.names);
    write_parameters(c.numlag, c.numcause, c.numsim, c.iwild);
    const ChartHeading got = heading(windows_of(c.window));
    EXPECT_EQ(got.title, c.heading.title);
    EXPECT_EQ(got.subtitle, c.heading.subtitle);
  }
}

TEST_F(ChartHeadingTest, MissingOrBrokenFilesFallBack) {
  const ChartData chart = windows_of(20);
  const std::string plain = "Bootstrap p-values, rolling windows of 20 periods";
  // Neither file.
  EXPECT_EQ(heading(chart).title, plain);
  EXPECT_EQ(heading(chart).subtitle, "");
  // The parameter file alone: its design, under the plain title.
  write_parameters(2, 2, 99, 1);
  // The causing columns cannot be named without the names file, but lags, bootstrap and samples
  // are known and go into the subtitle. The periods are already in the plain title, so they are
  // not repeated.
  EXPECT_EQ(heading(chart).title, plain);
  EXPECT_EQ(heading(chart).subtitle, "2 lags; wild bootstrap, 99 samples");
  // A names file that is not one, or one too short for numcause.
  for (const char* names : {"a,b\n1,2\n", "name,column,lag\n", "name,column,lag\ny,y,0\nx,x,1\n",
                            "name,column,lag\n\"broken,y,0\n"}) {
    SCOPED_TRACE(names);
    write("quorvantelis_names.csv", names);
    EXPECT_EQ(heading(chart).title, plain);
  }
  // A broken parameter file with good names: the title needs numcause.
  write("quorvantelis_names.csv", kNames);
  // The first line is a number and the second is not, so the file fails part way. The design is
  // dropped as a whole, and the subtitle is empty again.
  write(files::kParameterFileName, "    2\nabc\n");
  EXPECT_EQ(heading(chart).title, plain);
  EXPECT_EQ(heading(chart).subtitle, "");
  // --title replaces the whole heading.
  write_parameters(2, 2, 99, 0);
  // Both files are good at this point, so the empty subtitle comes from the given title and not
  // from missing data.
  const ChartHeading own = heading(chart, "Eggs first?");
  EXPECT_EQ(own.title, "Eggs first?");
  EXPECT_EQ(own.subtitle, "");
}

TEST_F(ChartHeadingTest, HeadingTakesTheRoomItsLinesNeed) {
  // Each line adds height of its own, so a chart without a subtitle or title leaves no blank band
  // for it.
  const double none = heading_height({"", ""}), title = heading_height({"T", ""}),
               both = heading_height({"T", "S"});
  EXPECT_LT(none, title);
  EXPECT_LT(title, both);
  SvgDocument svg(400, 100);
  draw_heading(svg, 400, {"T & U", "S"});
  const std::string text = svg.finish();
  // The attributes are matched in the order they are written, so a change of that order in the SVG
  // writer needs a change here. The ampersand must be escaped, or the SVG is no longer well-formed
  // XML.
  EXPECT_NE(text.find("font-size=\"20\" text-anchor=\"middle\" fill=\"#000000\" font-weight=\"bold\">T &amp; U</text>"),
            std::string::npos);
  EXPECT_NE(text.find("font-size=\"15\" text-anchor=\"middle\" fill=\"#444444\">S</text>"), std::string::npos);
}

}  // namespace
}  // namespace plot
