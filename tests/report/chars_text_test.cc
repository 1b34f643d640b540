/*
 * Checks that number texts come out whole however long they are. Finite values in fixed and
 * scientific form are compared with what printf writes, and the shortest forms with texts written
 * out here.
 */
#include "report/chars_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// The texts std::to_chars gives for every extreme, compared with printf's,
// in buffers far too small for the longest of them.
TEST(CharsText, GivesTheWholeTextOfEveryExtreme) {
  const double extremes[] = {1e308,
                             -1e308,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             1e30,
                             0.0,
                             std::nan(""),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  for (double value : extremes) {
    // The largest double takes 309 digits, a point and 4 decimals, so 512 characters leave
    // printf's text uncut.
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.4f", value);
    std::string text = report::chars_text(value, std::chars_format::fixed, 4);
    // NaN and infinity are compared with fixed texts, as C lets printf choose between spellings
    // such as nan and nan(...).
    if (std::isnan(value)) {
      EXPECT_EQ(text, std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
      EXPECT_EQ(text, value > 0 ? "inf" : "-inf");
    } else {
      EXPECT_EQ(text, expected) << value;
    }
  }
  // Without a format the text is the shortest that reads back as the same value. The float must
  // stay a float: widened to double it would need more digits.
  EXPECT_EQ(report::chars_text(std::numeric_limits<double>::denorm_min()), "5e-324");
  EXPECT_EQ(report::chars_text(-std::numeric_limits<float>::max()), "-3.4028235e+38");
  EXPECT_EQ(report::chars_text(std::numeric_limits<int>::min()), "-2147483648");
  char expected[512];
  std::snprintf(expected, sizeof expected, "%.300e", -1e308);
  EXPECT_EQ(report::chars_text(-1e308, std::chars_format::scientific, 300), expected);
}

}  // namespace
