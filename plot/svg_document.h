// An SVG 1.1 document built element by element: self-contained, its font one a renderer has or a
// generic one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plot {

struct Point {
  double x = 0, y = 0;
};

struct Stroke {
  std::string_view colour;
  double width = 1;
  std::string_view dashes = {};  // an SVG dash array, empty for a solid line
};

struct TextStyle {
  double size = 12;
  std::string_view anchor = "start";  // start, middle or end
  std::string_view colour = "#000000";
  bool bold = false;
  double rotate = 0;  // degrees, about the text's anchor point
};

class SvgDocument {
 public:
  // The text's font is `font_family`, a CSS font list.
  SvgDocument(double width, double height, std::string_view font_family = "sans-serif");

  // `id` names the element for whoever inspects the chart; empty for none.
  void rect(Point corner, double width, double height, std::string_view fill,
            std::string_view id = {});
  void line(Point from, Point to, const Stroke& stroke);
  void polyline(const std::vector<Point>& points, const Stroke& stroke);
  void circle(Point centre, double radius, std::string_view fill);
  // A closed shape, filled and edged in white like the circles.
  void polygon(const std::vector<Point>& corners, std::string_view fill);
  void text(Point anchor, std::string_view text, const TextStyle& style);
  // Starts and ends a group whose description a reader of the file sees.
  void begin_group(std::string_view description);
  void end_group();

  // The document, closed.
  std::string finish();

  // Elements made apart from a document, to be joined into it in their
  // order: a chart of many thousands of elements is made in parts at once.
  static SvgDocument part();
  // The elements so far (after the document's header, if it has one), not
  // closed; the document is then empty.
  std::string take_part() { return std::move(text_); }

 private:
  SvgDocument() = default;

  std::string text_;
};

// `text` as XML character data: markup characters escaped, control
// characters and bytes that are not UTF-8 replaced, so that any label gives
// a well-formed document.
std::string xml_text(std::string_view text);

// About how wide `text` is in a sans-serif font of `size`: enough to keep
// labels apart, not to align them.
double estimated_text_width(std::string_view text, double size);

// A coordinate to two decimals, without a locale, however long. Throws
// std::logic_error for a value that is not finite, which no SVG reader takes:
// the chart that computed it is at fault.
std::string coordinate(double value);

}  // namespace plot
