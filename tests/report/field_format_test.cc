// Field conversions at their limits: wide fields with many decimals, and
// fields too narrow for any value.
#include "report/field_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace report {
namespace {

// The first call only measures the text. The second also writes its closing null, which falls on
// the one the string already keeps past its end.
std::string printf_text(const char* format, int precision, double value) {
  std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, format, precision, value)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, precision, value);
  return text;
}

// The width must be no less than the length of the text, or the unsigned difference wraps round
// and the string cannot be built.
std::string right_aligned(std::string text, std::size_t width) {
  return std::string(width - text.size(), ' ') + text;
}

TEST(FieldFormat, WideFixedFieldsHoldEveryDigitOfTheLargestValues) {
  constexpr double kMaxDouble = std::numeric_limits<double>::max();
  constexpr float kMaxFloat = std::numeric_limits<float>::max();
  std::string out;
  append_fixed(out, 500, 100, kMaxDouble);
  EXPECT_EQ(out, right_aligned(printf_text("%.*f", 100, kMaxDouble), 500));
  out.clear();
  append_fixed(out, 450, 400, -kMaxFloat);
  EXPECT_EQ(out, right_aligned(printf_text("%.*f", 400, -static_cast<double>(kMaxFloat)), 450));
}

TEST(FieldFormat, WideExponentFieldsHoldEveryDigit) {
  std::string digits = printf_text("%.*e", 399, 1.0 / 3.0);  // 3.333...e-01
  // Moves the point one place left, so 3.33e-01 becomes 0.333E+00: one digit before the point and
  // 399 after it make the 400 decimals asked for.
  std::string expected = "0." + digits.substr(0, 1) + digits.substr(2, 399) + "E+00";
  std::string out;
  append_exponent(out, 420, 400, 1.0 / 3.0);
  EXPECT_EQ(out, right_aligned(expected, 420));
}

// With no decimals 0.25 is "0.", too wide for one place. With one decimal the zero gives way, and
// ".2" fits in two.
TEST(FieldFormat, LeadingZeroStaysWhenNoDecimalFollows) {
  std::string out;
  append_fixed(out, 1, 0, 0.25);
  append_fixed(out, 2, 0, -0.25f);
  append_fixed(out, 2, 1, 0.25);
  EXPECT_EQ(out, "*" "0." ".2");
}

// An overflowing field is filled with stars to its width: .1234 needs five places and .10E+01
// seven.
TEST(FieldFormat, FieldsNarrowerThanTheirDecimalsOverflow) {
  std::string out;
  append_fixed(out, 4, 4, 0.1234f);
  append_fixed(out, 3, 2000000000, 1.0);
  append_exponent(out, 6, 2, 1.0);
  append_exponent(out, 3, 2000000000, 1.0f);
  EXPECT_EQ(out, "****" "***" "******" "***");
  out.clear();
  append_exponent(out, 7, 2, 1.0);
  EXPECT_EQ(out, ".10E+01");
}

}  // namespace
}  // namespace report
