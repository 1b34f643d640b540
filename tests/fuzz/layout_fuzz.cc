// Fuzzes the layout parser and the record writer. The first line of the input
// is a layout; each further line is one value, its first character naming the
// type: "i 12", "f 0.05", "d -1e300", "s text" (other lines are ignored).
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "report/layout.h"
#include "report/record_writer.h"
#include "tests/fuzz/field_check.h"

namespace {

using report::Layout;
using report::LayoutItem;
using report::Value;

// Counts in the notation reach 2^31, so a few bytes can ask the writer for
// gigabytes of output or billions of passes over a group; libFuzzer would
// report that as a hang or out-of-memory although the writer does what it
// was told. Layouts whose bound below exceeds a million characters or
// visited items are skipped.
constexpr double kMaxWork = 1e6;
// Each checked field converts each checked value; these keep one execution
// well under a millisecond. 1000 columns still hold every one of the 309
// integer digits of the largest double with hundreds of decimals.
constexpr int kMaxCheckedColumns = 1000;
constexpr std::size_t kMaxChecked = 16;

std::optional<Value> read_value(char type, std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  text = first == std::string_view::npos ? std::string_view() : text.substr(first);
  switch (type) {
    case 'i': {
      std::int32_t v = 0;
      auto result = std::from_chars(text.data(), text.data() + text.size(), v);
      if (result.ec != std::errc()) return std::nullopt;
      return Value(v);
    }
    case 'f':
      return Value(std::strtof(std::string(text).c_str(), nullptr));
    case 'd':
      return Value(std::strtod(std::string(text).c_str(), nullptr));
    case 's':
      return Value(text);
    default:
      return std::nullopt;
  }
}

// The values point into `lines`, which outlives them.
std::vector<Value> read_values(std::string_view lines) {
  std::vector<Value> values;
  while (!lines.empty()) {
    std::size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (line.empty()) continue;
    if (std::optional<Value> v = read_value(line[0], line.substr(1))) values.push_back(*v);
  }
  return values;
}

// Characters written plus items visited by one pass over `items`, at most.
// Doubles, because nested repeats overflow any integer.
double pass_work(const std::vector<LayoutItem>& items, std::size_t longest_value) {
  double work = 0;
  for (const LayoutItem& item : items) {
    double each = 1;
    if (item.kind == LayoutItem::Kind::Text) each += static_cast<double>(item.text.size());
    if (item.kind == LayoutItem::Kind::Skip) each += item.width;
    if (item.kind == LayoutItem::Kind::LineEnd) each += 2;
    if (item.kind == LayoutItem::Kind::Group) each += pass_work(item.items, longest_value);
    if (item.is_field()) {
      each += static_cast<double>(item.width) + item.decimals + static_cast<double>(longest_value);
    }
    bool repeated = item.is_field() || item.kind == LayoutItem::Kind::Group;
    work += (repeated ? item.repeat : 1) * each;
  }
  return work;
}

std::size_t longest_text(const std::vector<Value>& values) {
  std::size_t longest = 0;
  for (const Value& v : values) {
    if (const auto* s = std::get_if<std::string_view>(&v)) longest = std::max(longest, s->size());
  }
  return longest;
}

void collect_fields(const std::vector<LayoutItem>& items, std::vector<const LayoutItem*>& fields) {
  for (const LayoutItem& item : items) {
    if (fields.size() == kMaxChecked) return;
    if (item.kind == LayoutItem::Kind::Group) collect_fields(item.items, fields);
    if (item.is_field() && item.width <= kMaxCheckedColumns && item.decimals <= kMaxCheckedColumns) {
      fields.push_back(&item);
    }
  }
}

void check_fields(const Layout& layout, const std::vector<Value>& values) {
  std::vector<const LayoutItem*> fields;
  collect_fields(layout.items(), fields);
  for (const LayoutItem* field : fields) {
    for (std::size_t i = 0; i < values.size() && i < kMaxChecked; ++i) {
      fuzz::check_field(*field, values[i]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t end = input.find('\n');
  std::string_view notation = input.substr(0, end);
  std::vector<Value> values =
      read_values(end == std::string_view::npos ? std::string_view() : input.substr(end + 1));

  std::optional<Layout> layout;
  try {
    layout.emplace(notation);
  } catch (const std::logic_error&) {
    return 0;  // a malformed layout, rejected as documented
  }
  check_fields(*layout, values);
  double passes = static_cast<double>(values.size()) + 1;
  double bound = passes * (pass_work(layout->items(), longest_text(values)) + 2);
  if (bound > kMaxWork) return 0;
  try {
    std::string text = report::format_records(*layout, values, "\r\n");
    if (static_cast<double>(text.size()) > bound) {
      std::fprintf(stderr, "%zu characters written, at most %.0f expected\n", text.size(), bound);
      std::abort();
    }
  } catch (const std::logic_error&) {
    // a value of the wrong type for its field, or values no field can take
  }
  return 0;
}
