// SVG text that stays well-formed whatever the labels hold, and coordinates without a locale.
#include "plot/svg_document.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace plot {
namespace {

TEST(SvgDocument, TextIsEscapedAndCleanedToXmlCharacters) {
  const std::string cases[][2] = {
      {"1971Q1", "1971Q1"},
      {"A & B <x> \"q\" 'a'", "A &amp; B &lt;x&gt; &quot;q&quot; &apos;a&apos;"},
      {"two\nlines\r", "two lines "},
      {"bell\x07", "bell\xEF\xBF\xBD"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x94", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\x94"},
      // Latin-1, a cut sequence, an overlong form, a surrogate, U+FFFF.
      {"\xE9t\xE9", "\xEF\xBF\xBDt\xEF\xBF\xBD"},
      {"a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(xml_text(text), escaped) << text;
}

TEST(SvgDocument, CoordinatesHaveAtMostTwoDecimals) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"}, {-0.001, "0"}, {12.5, "12.5"}, {1.0 / 3, "0.33"}, {-2.675, "-2.68"}, {900, "900"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(coordinate(value), text) << value;
}

// A number too long for a small buffer comes out whole and reads back as
// itself; the tiniest round to 0. A coordinate that is not finite would make
// the document invalid: it is a fault of the chart that computed it.
TEST(SvgDocument, ExtremeCoordinatesAreWholeAndNonFiniteOnesRefused) {
  for (const double value : {1e30, -1e30, 1e308, -1e308, DBL_MAX, -DBL_MAX}) {
    const std::string text = coordinate(value);
    EXPECT_EQ(text.find_first_not_of("-0123456789"), std::string::npos) << text;
    EXPECT_EQ(std::stod(text), value) << text;
  }
  const double tiny = std::numeric_limits<double>::denorm_min();
  for (const double value : {tiny, -tiny, DBL_MIN, -DBL_MIN}) {
    EXPECT_EQ(coordinate(value), "0") << value;
  }
  for (const double value : {NAN, INFINITY, -INFINITY}) {
    EXPECT_THROW(coordinate(value), std::logic_error) << value;
  }
}

TEST(SvgDocument, DocumentIsSelfContainedSvgOnePointOne) {
  SvgDocument svg(300, 200);
  svg.text({10, 20}, "<title>", {12, "middle", "#000000", true, -90});
  const std::string text = svg.finish();
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                               "version=\"1.1\" width=\"300\" height=\"200\" viewBox=\"0 0 300 200\" "
                               "font-family=\"sans-serif\">\n"));
  EXPECT_NE(text.find(">&lt;title&gt;</text>"), std::string::npos);
  EXPECT_NE(text.find("transform=\"rotate(-90 10 20)\""), std::string::npos);
  EXPECT_TRUE(text.ends_with("</svg>\n"));
}

}  // namespace
}  // namespace plot
