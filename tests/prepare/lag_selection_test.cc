// The lag choice: every order's criteria on the common sample against R's
// lm() fits (lag_selection_reference.csv, made by lag_selection_reference.R
// from the cases of lag_selection_cases.csv), and the order each criterion
// picks.
#include "prepare/lag_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "files/series_csv.h"
#include "prepare/design.h"
#include "prepare/lag_selection_table.h"
#include "prepare/prepared_sample.h"

namespace prepare {
namespace {

// The macro must expand to a string literal, since it is joined to the path by standing next to
// it.
const std::string kFixtures = QUORVANTELIS_SOURCE_DIR "/tests/prepare/";
// Relative to R's value, because the sums of squares and the criteria may differ widely in size.
constexpr double kRelative = 1e-6;

// The rows of a fixture by its header's names.
std::vector<std::map<std::string, std::string>> read_rows(const std::string& name) {
  // A file that can't be opened gives no rows and no error, so the test that reads the cases
  // checks that there are some.
  std::ifstream in(kFixtures + name);
  auto fields = [](const std::string& line) {
    std::vector<std::string> found;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, ',');) found.push_back(field);
    // getline yields nothing after a last comma: "a,b," would give two fields. The empty third is
    // added here, or a row whose last field is empty would be too short for the header.
    if (!line.empty() && line.back() == ',') found.emplace_back();
    return found;
  };
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = fields(line);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> values = fields(line);
    std::map<std::string, std::string>& row = rows.emplace_back();
    // at() throws for a row shorter than the header instead of reading past its end. Fields are
    // split at every comma, with no quoting, which is why lists inside a field are joined by plus
    // signs.
    for (std::size_t j = 0; j < header.size(); ++j) row[header[j]] = values.at(j);
  }
  return rows;
}

// An empty field gives an empty list, not a list with one empty name, so a case without other
// regressors asks for none.
std::vector<std::string> plus_separated(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream in(text);
  for (std::string name; std::getline(in, name, '+');) names.push_back(name);
  return names;
}

PrepareOptions case_options(const std::map<std::string, std::string>& c, LagCriterion criterion) {
  PrepareOptions options;
  options.dependent = c.at("dependent");
  options.causes = plus_separated(c.at("causes"));
  options.exog = plus_separated(c.at("exog"));
  options.constant = c.at("constant") == "1";
  // An empty field leaves the option unset, which is not the same as setting it to 0.
  if (!c.at("cause_lags").empty()) options.cause_lags = std::stoi(c.at("cause_lags"));
  options.lag_criterion = criterion;
  options.max_lags = std::stoi(c.at("max_lags"));
  return options;
}

void expect_close(double found, const std::string& expected, const std::string& what) {
  const double r = std::stod(expected);
  // The bound takes the absolute value of R's number because the criteria can be negative. Where R
  // gives exactly 0, only 0 passes.
  EXPECT_LE(std::fabs(found - r), kRelative * std::fabs(r)) << what << ": " << found << " R " << r;
}

// R's order for a criterion: the first of the smallest values.
int r_order(const std::vector<std::map<std::string, std::string>>& fits, const char* column) {
  // 0 stands for no order yet, so the first row is taken whatever its value. The strict comparison
  // then keeps the earlier row on a tie, which is the smaller order as long as the rows ascend.
  // Without rows the result is 0.
  int order = 0;
  double best = 0;
  for (const auto& fit : fits) {
    const double value = std::stod(fit.at(column));
    if (order == 0 || value < best) {
      best = value;
      order = std::stoi(fit.at("lags"));
    }
  }
  return order;
}

TEST(LagSelection, AgreesWithTheFitsOfROnTheCommonSample) {
  const auto reference = read_rows("lag_selection_reference.csv");
  const auto cases = read_rows("lag_selection_cases.csv");
  ASSERT_FALSE(cases.empty());
  const std::pair<LagCriterion, const char*> criteria[] = {
      {LagCriterion::kAic, "aic"}, {LagCriterion::kBic, "bic"}, {LagCriterion::kHq, "hq"}};
  for (const auto& c : cases) {
    files::InputFile input(kFixtures + c.at("panel") + ".csv");
    const files::SeriesTable table = files::read_series_csv(input);
    std::vector<std::map<std::string, std::string>> fits;
    // The rows keep the order of the file, and are compared below with the fits of the selection
    // one by one.
    for (const auto& row : reference) {
      if (row.at("case") == c.at("case")) fits.push_back(row);
    }
    const std::string what = "case " + c.at("case");
    // The selection is run again for each criterion: the fits must agree with R every time, and
    // only the order chosen may differ.
    for (const auto& [criterion, column] : criteria) {
      const PrepareOptions options = case_options(c, criterion);
      // The panel takes its columns from the design at the widest order, so that it holds the
      // series the fits of all the orders need.
      const SeriesPanel panel(table, find_column(table, c.at("date"), "--date"),
                              design_sources(build_design(table, widest_order(options))));
      const LagSelection selection = select_lags(panel, options);
      // Stops the test on a difference, since the loop below indexes both lists by the same i.
      ASSERT_EQ(selection.fits.size(), fits.size()) << what;
      for (std::size_t i = 0; i < fits.size(); ++i) {
        const LagFit& fit = selection.fits[i];
        const std::string order = what + ", order " + fits[i].at("lags");
        EXPECT_EQ(fit.lags, std::stoi(fits[i].at("lags"))) << order;
        EXPECT_EQ(fit.t, std::stoi(fits[i].at("T"))) << order;
        EXPECT_EQ(fit.k, std::stoi(fits[i].at("k"))) << order;
        expect_close(fit.ssr, fits[i].at("ssr"), order + " ssr");
        expect_close(fit.aic, fits[i].at("aic"), order + " aic");
        expect_close(fit.bic, fits[i].at("bic"), order + " bic");
        expect_close(fit.hq, fits[i].at("hq"), order + " hq");
      }
      EXPECT_EQ(selection.chosen, r_order(fits, column)) << what << " " << column;
    }
  }
}

TEST(LagSelection, ChoosesTheSmallestValueAndOfTiesTheSmallerOrder) {
  // The three criteria are made to disagree, so reading the wrong one shows. Values -1, -3, -2 put
  // the smallest aic at order 2, but bic is 1, 3, 2 and hq is 1, 9, 4, both smallest at order 1.
  auto fits_of = [](std::vector<double> values) {
    std::vector<LagFit> fits;
    for (std::size_t i = 0; i < values.size(); ++i) {
      LagFit fit;
      fit.lags = static_cast<int>(i) + 1;
      fit.aic = values[i];
      fit.bic = -values[i];
      fit.hq = values[i] * values[i];
      fits.push_back(fit);
    }
    return fits;
  };
  struct Case {
    std::vector<double> values;
    LagCriterion criterion;
    int chosen;
  };
  // Ties can come from the squares as well: 0.5, -0.25, 0.25 give hq 0.25, 0.0625, 0.0625, and
  // order 2 wins over order 3.
  const Case cases[] = {
      {{-1.0, -3.0, -2.0}, LagCriterion::kAic, 2},
      {{-1.0, -3.0, -2.0}, LagCriterion::kBic, 1},
      {{-1.0, -3.0, -2.0}, LagCriterion::kHq, 1},
      {{-2.0, -3.0, -3.0, -1.0}, LagCriterion::kAic, 2},
      {{5.0, 5.0}, LagCriterion::kBic, 1},
      {{0.5, -0.25, 0.25}, LagCriterion::kHq, 2},
      {{7.0}, LagCriterion::kAic, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chosen_order(fits_of(c.values), c.criterion), c.chosen)
        << c.values.size() << " orders by " << lag_criterion_name(c.criterion);
  }
}

TEST(LagSelection, FileKeepsEveryDigitAndMarksTheOrderChosen) {
  LagSelection selection;
  // The arguments are the order, T, k and the sum of squared residuals. For the second fit ssr/T
  // is 1/300, 2k/T is 10/100 = 0.1 and k/T is 0.05. One third has no finite binary or decimal
  // form, so a file that dropped digits would not read back equal.
  selection.fits = {lag_fit(1, 100, 3, 0.1), lag_fit(2, 100, 5, 1.0 / 3.0)};
  // The criteria of the formulas, with 2k/T, k ln T/T and 2k ln ln T/T.
  EXPECT_DOUBLE_EQ(selection.fits[1].aic, std::log(1.0 / 300.0) + 0.1);
  EXPECT_DOUBLE_EQ(selection.fits[1].bic, std::log(1.0 / 300.0) + 0.05 * std::log(100.0));
  EXPECT_DOUBLE_EQ(selection.fits[1].hq,
                   std::log(1.0 / 300.0) + 0.1 * std::log(std::log(100.0)));
  // Set by hand to the order that is worse by every criterion, about -5.6 against -6.8 for aic, so
  // the mark in the file must come from chosen and not from a new comparison.
  selection.chosen = 2;
  std::istringstream text(lag_selection_file_text(selection));
  std::string line;
  std::getline(text, line);
  EXPECT_EQ(line, "lags,T,k,ssr,aic,bic,hq,chosen");
  for (const LagFit& fit : selection.fits) {
    ASSERT_TRUE(std::getline(text, line));
    std::istringstream row(line);
    std::vector<std::string> fields;
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 8u) << line;
    EXPECT_EQ(fields[0], std::to_string(fit.lags));
    // Compared exactly, without a tolerance: the text has to read back as the same double.
    EXPECT_EQ(std::stod(fields[3]), fit.ssr);
    EXPECT_EQ(std::stod(fields[4]), fit.aic);
    EXPECT_EQ(std::stod(fields[5]), fit.bic);
    EXPECT_EQ(std::stod(fields[6]), fit.hq);
    EXPECT_EQ(fields[7], fit.lags == 2 ? "1" : "0");
  }
  // Nothing may follow the last fit, so the file has one line for each order after its header.
  EXPECT_FALSE(std::getline(text, line)) << line;
}

}  // namespace
}  // namespace prepare
