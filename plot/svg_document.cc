// Writing SVG elements with escaped text and fixed-precision coordinates.
#include "plot/svg_document.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "report/chars_text.h"

namespace plot {
namespace {

// Builds SVG by appending each element to one string, text_, in call order, so later elements are
// painted over earlier ones. The constructor writes the header and leaves the svg element open;
// finish closes it and moves the text out, so it comes last. Numbers pass through add_coordinate,
// labels and descriptions through xml_text, but colours, ids, dash arrays and font lists are
// written as given and must already be valid attribute text. Open groups are not counted: the
// caller pairs begin_group with end_group.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence at text[i] that XML allows, or 0.
std::size_t xml_char_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // Of the ASCII control characters below 0x20 only the tab counts as allowed here; newline and
  // carriage return give 0 too, and xml_text turns those two into spaces.
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' ? 1 : 0;
  // The bytes 80 to BF only continue a sequence, and C0 and C1 could only start overlong forms, so
  // all of them fall through to the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 followed by a byte below A0 would be an overlong form of a two-byte character, as F0
    // below 90 would be of a three-byte one. F4 stops at 8F because U+10FFFF is the last code
    // point.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so a sequence cut off by the end of the text is refused before its
  // second byte is read.
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = i + 2; k < i + length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  // U+FFFE and U+FFFF are no characters of XML.
  if (length == 3 && lead == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE) return 0;
  return length;
}

void add_coordinate(std::string& out, double value) {
  if (!std::isfinite(value)) throw std::logic_error("a coordinate that is not finite");
  // A value too large to scale by 100 is whole already.
  const double scaled = value * 100;
  const double rounded = std::isfinite(scaled) ? std::round(scaled) / 100 : value;
  // The fixed text of any double with two decimals fits.
  char digits[352];
  // A small negative value rounds to minus zero, which would print with its sign; comparing with 0
  // replaces it, so -0.001 is written as "0".
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, rounded == 0 ? 0.0 : rounded,
                                       std::chars_format::fixed, 2);
  if (ec != std::errc()) throw std::logic_error("number conversion failed");
  // Two decimals are always printed, so the stripping of zeros stops at the decimal point at the
  // latest and leaves the whole part alone: "2.50" becomes "2.5", and "100.00" becomes "100." and
  // then "100".
  const char* last = end;
  while (last[-1] == '0') --last;
  if (last[-1] == '.') --last;
  out.append(digits, static_cast<std::size_t>(last - digits));
}

// Attributes are appended to the document's text in place: a matrix of
// thousands of cells is thousands of elements.
void add_attribute(std::string& out, std::string_view name, std::string_view value) {
  out.push_back(' ');
  out.append(name).append("=\"").append(value).push_back('"');
}

void add_attribute(std::string& out, std::string_view name, double value) {
  out.push_back(' ');
  out.append(name).append("=\"");
  add_coordinate(out, value);
  out.push_back('"');
}

void add_stroke(std::string& out, const Stroke& stroke) {
  add_attribute(out, "stroke", stroke.colour);
  add_attribute(out, "stroke-width", stroke.width);
  if (!stroke.dashes.empty()) add_attribute(out, "stroke-dasharray", stroke.dashes);
}

// Joins the points as "x,y" pairs with single spaces: (0, 0) and (10, 2.5) give "0,0 10,2.5". No
// points give an empty list.
std::string point_list(const std::vector<Point>& points) {
  std::string list;
  for (const Point& p : points) {
    if (!list.empty()) list.push_back(' ');
    add_coordinate(list, p.x);
    list.push_back(',');
    add_coordinate(list, p.y);
  }
  return list;
}

}  // namespace

std::string coordinate(double value) {
  std::string text;
  add_coordinate(text, value);
  return text;
}

std::string xml_text(std::string_view text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = xml_char_length(text, i);
    if (length == 0) {
      escaped += text[i] == '\n' || text[i] == '\r' ? std::string_view(" ") : kReplacement;
      // Only one byte is passed over, so reading resumes at the next valid character. Each byte of
      // a broken sequence gets its own replacement: E2 82 followed by "A" gives two of them and
      // then "A".
      ++i;
      continue;
    }
    // Looking at the first byte is enough: the lead byte of a longer sequence matches no case, and
    // the default copies the whole sequence.
    switch (text[i]) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped.append(text.substr(i, length));
    }
    i += length;
  }
  return escaped;
}

double estimated_text_width(std::string_view text, double size) {
  std::size_t characters = 0;
  for (char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so an accented letter
    // stored in two bytes counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  // Each character is taken as 0.6 of the font size wide: 10 characters at size 12 give 72.
  return static_cast<double>(characters) * size * 0.6;
}

SvgDocument::SvgDocument(double width, double height, std::string_view font_family) {
  text_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  add_attribute(text_, "version", "1.1");
  add_attribute(text_, "width", width);
  add_attribute(text_, "height", height);
  // The view box has the same numbers as the width and height, so coordinates are in the units of
  // the document's own size, without scaling.
  add_attribute(text_, "viewBox", "0 0 " + coordinate(width) + " " + coordinate(height));
  add_attribute(text_, "font-family", font_family);
  text_ += ">\n";
}

void SvgDocument::rect(Point corner, double width, double height, std::string_view fill,
                       std::string_view id) {
  text_ += "<rect";
  if (!id.empty()) add_attribute(text_, "id", id);
  add_attribute(text_, "x", corner.x);
  add_attribute(text_, "y", corner.y);
  add_attribute(text_, "width", width);
  add_attribute(text_, "height", height);
  add_attribute(text_, "fill", fill);
  text_ += "/>\n";
}

void SvgDocument::line(Point from, Point to, const Stroke& stroke) {
  text_ += "<line";
  add_attribute(text_, "x1", from.x);
  add_attribute(text_, "y1", from.y);
  add_attribute(text_, "x2", to.x);
  add_attribute(text_, "y2", to.y);
  add_stroke(text_, stroke);
  text_ += "/>\n";
}

void SvgDocument::polyline(const std::vector<Point>& points, const Stroke& stroke) {
  text_ += "<polyline";
  add_attribute(text_, "points", point_list(points));
  // SVG fills a polyline in black unless told otherwise, which would cover the area under the
  // curve.
  add_attribute(text_, "fill", "none");
  add_stroke(text_, stroke);
  add_attribute(text_, "stroke-linejoin", "round");
  text_ += "/>\n";
}

void SvgDocument::circle(Point centre, double radius, std::string_view fill) {
  text_ += "<circle";
  add_attribute(text_, "cx", centre.x);
  add_attribute(text_, "cy", centre.y);
  add_attribute(text_, "r", radius);
  add_attribute(text_, "fill", fill);
  add_attribute(text_, "stroke", "#ffffff");
  add_attribute(text_, "stroke-width", 1);
  text_ += "/>\n";
}

void SvgDocument::polygon(const std::vector<Point>& corners, std::string_view fill) {
  text_ += "<polygon";
  add_attribute(text_, "points", point_list(corners));
  add_attribute(text_, "fill", fill);
  add_attribute(text_, "stroke", "#ffffff");
  add_attribute(text_, "stroke-width", 1);
  text_ += "/>\n";
}

void SvgDocument::text(Point anchor, std::string_view content, const TextStyle& style) {
  text_ += "<text";
  add_attribute(text_, "x", anchor.x);
  add_attribute(text_, "y", anchor.y);
  add_attribute(text_, "font-size", style.size);
  add_attribute(text_, "text-anchor", style.anchor);
  add_attribute(text_, "fill", style.colour);
  if (style.bold) add_attribute(text_, "font-weight", "bold");
  if (style.rotate != 0) {
    // The anchor is repeated as the centre of rotation; without it SVG turns the text about the
    // origin and moves it away from its place.
    add_attribute(text_, "transform",
                  "rotate(" + coordinate(style.rotate) + " " + coordinate(anchor.x) + " " +
                      coordinate(anchor.y) + ")");
  }
  text_.push_back('>');
  text_ += xml_text(content);
  text_ += "</text>\n";
}

void SvgDocument::begin_group(std::string_view description) {
  text_ += "<g>\n<desc>" + xml_text(description) + "</desc>\n";
}

void SvgDocument::end_group() { text_ += "</g>\n"; }

// The private default constructor writes no header, so the part holds bare elements. Its text is
// to be had with take_part, since finish would add a closing svg tag that nothing opened.
SvgDocument SvgDocument::part() { return SvgDocument(); }

std::string SvgDocument::finish() {
  text_ += "</svg>\n";
  return std::move(text_);
}

}  // namespace plot
