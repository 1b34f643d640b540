// The values of a tool's options.
#include "prepare/option_reading.h"

#include <charconv>

#include "prepare/prepare_error.h"
#include "prepare/shown_text.h"

namespace prepare {

// Checks and converts the text given to an option. Each reading either returns a usable value or
// ends in usage_error, which throws, so callers need no error check of their own.
void usage_error(std::string_view program, const std::string& what) {
  throw PrepareError(what + " (see " + std::string(program) + " --help)");
}

std::string quoted_argument(std::string_view text) { return quoted_text(text); }

int OptionValue::whole_number(int least, int most) const {
  int value = 0;
  const char* end = text_.data() + text_.size();
  const auto result = std::from_chars(text_.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" yields 12 with the pointer
  // short of the end and is refused here.
  if (result.ec != std::errc() || result.ptr != end || text_.empty() || value < least ||
      value > most) {
    fail(option_ + " takes a whole number from " + std::to_string(least) + " to " +
         std::to_string(most) + ", not " + quoted_text(text_));
  }
  return value;
}

std::string OptionValue::text() const {
  if (text_.empty()) fail(option_ + " needs a non-empty value");
  return std::string(text_);
}

std::vector<std::string> OptionValue::names() const {
  std::vector<std::string> names;
  std::string_view rest = text_;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    // Catches an empty value and a leading, doubled or trailing comma: after "a," the rest is
    // empty, and one more turn finds the empty name.
    if (name.empty()) fail(option_ + " has an empty name in " + quoted_text(text_));
    names.emplace_back(name);
    if (comma == std::string_view::npos) return names;
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace prepare
