// Parser of the layout notation.
#include "report/layout.h"

#include <cctype>
#include <limits>
#include <stdexcept>

namespace report {
namespace {

// Far more than any report needs; parsing and writing recurse once a level,
// so an unbounded depth could overflow the stack.
constexpr int kMaxGroupDepth = 32;

// A recursive descent parser over one shared position: parse_items collects items until its end,
// parse_item reads one and calls parse_items again for a group. Thus 2(I5,1X)/ becomes a group
// repeated twice, holding an integer field of width 5 and a skip of 1, followed by a line end. Any
// mistake throws, so no partial list is returned.
class Parser {
 public:
  // The notation is viewed, not copied, and must outlive the parser.
  explicit Parser(std::string_view s) : s_(s) {}

  // `inside_group` says which ending is legal: the closing parenthesis for a group, the end of the
  // notation for the outermost list. The parenthesis is consumed here, so the caller goes on right
  // after it.
  std::vector<LayoutItem> parse_items(bool inside_group) {
    std::vector<LayoutItem> items;
    while (true) {
      skip_separators();
      if (at_end()) {
        if (inside_group) fail("unclosed group");
        return items;
      }
      if (peek() == ')') {
        if (!inside_group) fail("unmatched ')'");
        ++pos_;
        return items;
      }
      items.push_back(parse_item());
    }
  }

 private:
  LayoutItem parse_item() {
    LayoutItem item;
    char c = peek();
    if (c == '"') {
      item.kind = LayoutItem::Kind::Text;
      item.text = parse_quoted();
      return item;
    }
    if (c == '/') {
      ++pos_;
      item.kind = LayoutItem::Kind::LineEnd;
      return item;
    }
    bool counted = std::isdigit(static_cast<unsigned char>(c)) != 0;
    // The leading number is a repeat for fields and groups but the width for X: 3F8.2 is three
    // fields of width 8 with 2 decimals, 5X one skip of five columns.
    int count = counted ? parse_number() : 1;
    // A notation that ends after a count gives a null character here, which falls to the unknown
    // item case instead of reading past the end.
    c = at_end() ? '\0' : peek();
    ++pos_;
    switch (c) {
      case 'X':
        if (!counted) fail("X needs a column count");
        item.kind = LayoutItem::Kind::Skip;
        item.width = count;
        return item;
      case '(':
        item.kind = LayoutItem::Kind::Group;
        item.repeat = count;
        // The depth is checked before the recursion it guards: 32 nested groups parse, the 33rd
        // fails.
        if (++depth_ > kMaxGroupDepth) fail("groups nested too deep");
        item.items = parse_items(true);
        --depth_;
        return item;
      case 'I': return field(LayoutItem::Kind::Integer, count, false);
      case 'F': return field(LayoutItem::Kind::Fixed, count, true);
      case 'E': return exponent_field(count);
      case 'A':
        // A bare A takes the value's own length.
        if (at_end() || !std::isdigit(static_cast<unsigned char>(peek()))) {
          LayoutItem text_field;
          text_field.kind = LayoutItem::Kind::Character;
          text_field.repeat = count;
          return text_field;
        }
        return field(LayoutItem::Kind::Character, count, false);
      default: fail("unknown item");
    }
  }

  // Called with the type letter already consumed, so the position is at the width.
  LayoutItem field(LayoutItem::Kind kind, int repeat, bool with_decimals) {
    LayoutItem item;
    item.kind = kind;
    item.repeat = repeat;
    item.width = parse_number();
    if (with_decimals) {
      if (at_end() || peek() != '.') fail("field needs decimals");
      ++pos_;
      item.decimals = parse_number();
    }
    return item;
  }

  // The mantissa of Ew.d has d digits: with none it would show no digit at all.
  LayoutItem exponent_field(int repeat) {
    LayoutItem item = field(LayoutItem::Kind::Exponent, repeat, true);
    if (item.decimals == 0) fail("E needs at least one decimal");
    return item;
  }

  std::string parse_quoted() {
    std::string text;
    // Steps over the opening quote, which parse_item only looked at.
    ++pos_;
    while (true) {
      if (at_end()) fail("unclosed text");
      char c = s_[pos_++];
      if (c == '"') {
        // Two quotes in a row are one quote of the text; a single one ends it.
        if (!at_end() && peek() == '"') {
          text.push_back('"');
          ++pos_;
          continue;
        }
        return text;
      }
      text.push_back(c);
    }
  }

  int parse_number() {
    if (at_end() || !std::isdigit(static_cast<unsigned char>(peek()))) fail("number expected");
    int value = 0;
    while (!at_end() && std::isdigit(static_cast<unsigned char>(peek()))) {
      int digit = s_[pos_++] - '0';
      // Tested before multiplying, since signed overflow is undefined. With a 32-bit int the limit
      // is 2147483647: after 214748364 a 7 is accepted, as (2147483647 - 7) / 10 is 214748364, but
      // an 8 lowers the bound to 214748363 and fails.
      if (value > (std::numeric_limits<int>::max() - digit) / 10) fail("number too large");
      value = value * 10 + digit;
    }
    return value;
  }

  // Separators are optional and may repeat: I5,F8.2 and I5 F8.2 and I5F8.2 all parse alike.
  void skip_separators() {
    while (!at_end() && (peek() == ',' || std::isspace(static_cast<unsigned char>(peek())))) ++pos_;
  }

  bool at_end() const { return pos_ >= s_.size(); }
  // Does no bounds check, so at_end must be ruled out before each call.
  char peek() const { return s_[pos_]; }

  // The position reported counts from 0 and is where reading stopped, which for an unknown item is
  // just past its letter.
  [[noreturn]] void fail(const char* what) const {
    throw std::logic_error("layout: " + std::string(what) + " at " + std::to_string(pos_) + " in " +
                           std::string(s_));
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// A field or group repeated zero times takes no value: a layout of only such
// fields would let a write with values left start it again and again.
bool takes_values(const std::vector<LayoutItem>& items) {
  for (const LayoutItem& item : items) {
    // Skipping the item skips all it holds: 0(I5) takes no value even though the field inside has
    // a repeat of 1.
    if (item.repeat == 0) continue;
    if (item.is_field()) return true;
    if (item.kind == LayoutItem::Kind::Group && takes_values(item.items)) return true;
  }
  return false;
}

}  // namespace

Layout::Layout(std::string_view notation) {
  items_ = Parser(notation).parse_items(false);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Each group overwrites the last, so the index of the final top-level group remains; nested
    // groups do not count. I5,2(F8.2),/,3(I4) has groups at 1 and 3 and ends with 3. Without a
    // group the member keeps its initial value.
    if (items_[i].kind == LayoutItem::Kind::Group) reuse_start_ = i;
  }
  has_fields_ = takes_values(items_);
}

}  // namespace report
