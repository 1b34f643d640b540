// The coefficients file's rows: a row per listed column of each model, named and in full precision.
#include "driver/coefficient_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace driver {
namespace {

engine::SampleModels two_models() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  engine::SampleModels m;
  // The f literals widen to double, so 0.1f is kept as 0.10000000149011612. The single-precision
  // rows print the shortest text that gives the float back, 0.1; the double-precision rows print
  // all of it.
  m.unrestricted.terms = {{"y_1     ", false, 0.1f, 0.25, 0.4f, 0.6875},
                          {"const   ", false, 105659.73f, 37520.875f, 2.816025f, 0.007f},
                          {"x_1     ", true, nan, nan, nan, nan}};
  m.restricted.terms = {{"y_1     ", false, 0.75, 0.125, 6, 1e-6f}};
  return m;
}

TEST(CoefficientRows, EachListedColumnOfBothModelsInShortestText) {
  struct Case {
    // When empty, the rows take the model's own names with their padding trimmed. Otherwise
    // names[0] is the dependent variable, which has no row, and the rest are used: y_1 becomes
    // lnchick_1, and a name with a comma is quoted.
    std::vector<std::string> names;
    numeric::Precision precision;
    const char* rows;
  };
  const Case cases[] = {
      {{},
       numeric::Precision::kSingle,
       "2,3,22,unrestricted,y_1,0.1,0.25,0.4,0.6875\n"
       "2,3,22,unrestricted,const,105659.73,37520.875,2.816025,0.007\n"
       "2,3,22,unrestricted,x_1,NaN,NaN,NaN,NaN\n"
       "2,3,22,restricted,y_1,0.75,0.125,6,1e-06\n"},
      {{"lnchick", "lnchick_1", "const", "egg, laid_1"},
       numeric::Precision::kDouble,
       "2,3,22,unrestricted,lnchick_1,0.10000000149011612,0.25,0.4000000059604645,0.6875\n"
       "2,3,22,unrestricted,const,105659.7265625,37520.875,2.8160250186920166,"
       "0.007000000216066837\n"
       "2,3,22,unrestricted,\"egg, laid_1\",NaN,NaN,NaN,NaN\n"
       "2,3,22,restricted,lnchick_1,0.75,0.125,6,9.999999974752427e-07\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.size());
    std::string out;
    append_coefficient_rows(out, 2, 3, 22, two_models(), c.names, c.precision);
    EXPECT_EQ(out, c.rows);
  }
}

TEST(CoefficientRows, RowWindowIsTheNumberBeforeTheFirstComma) {
  // The text before the first comma has to be a number: the header, "x,1" and an empty line give
  // -1, and so does "17", which has digits but no comma, as a line cut short would.
  const std::pair<const char*, int> cases[] = {
      {kCoefficientsHeader, -1}, {"0,1,52,restricted,y,1,1,1,1\n", 0},
      {"17,5,24,restricted,y,1,1,1,1\n", 17}, {"17", -1}, {"", -1}, {"x,1", -1}};
  for (const auto& [line, window] : cases) EXPECT_EQ(coefficient_row_window(line), window) << line;
}

}  // namespace
}  // namespace driver
