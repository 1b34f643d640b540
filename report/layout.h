// Layouts: the fixed-field notation of the report, parsed once into items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace report {

// One item of a layout. Data fields carry a repeat count (100E12.5 is one
// item with repeat 100); a parenthesised group carries its own repeat count and
// items. Only groups take part in layout re-use, never a repeated field.
struct LayoutItem {
  enum class Kind { Text, Skip, LineEnd, Integer, Fixed, Exponent, Character, Group };
  Kind kind = Kind::Text;
  int repeat = 1;                 // fields and groups
  int width = 0;                  // fields; columns for Skip
  int decimals = 0;               // Fixed and Exponent
  std::string text;               // Text
  std::vector<LayoutItem> items;  // Group

  bool is_field() const {
    return kind == Kind::Integer || kind == Kind::Fixed || kind == Kind::Exponent ||
           kind == Kind::Character;
  }
};

// A parsed layout, written as in the report's documentation, for example
//   Layout(R"(/, "Using ", I5, " simulations, ", "all generated using")").
// A malformed layout is a programming error and throws std::logic_error.
class Layout {
 public:
  explicit Layout(std::string_view notation);

  const std::vector<LayoutItem>& items() const { return items_; }
  // Where a write continues when the layout ends with values left: the
  // rightmost group at the outermost level, or the start of the layout.
  std::size_t reuse_start() const { return reuse_start_; }
  // Whether a pass over the layout takes a value: it has a field that is not
  // repeated zero times, nor inside a group that is.
  bool has_fields() const { return has_fields_; }

 private:
  std::vector<LayoutItem> items_;
  std::size_t reuse_start_ = 0;
  bool has_fields_ = false;
};

}  // namespace report
