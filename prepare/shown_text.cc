// Escaping the control characters of a text for a message.
#include "prepare/shown_text.h"

#include <algorithm>

#include "files/input_file.h"

namespace prepare {
namespace {

// Makes text fit to quote in a one-line message: is_control decides which bytes are replaced,
// escape spells them, and quoted_text adds the quotes after the escaping.
bool is_control(char c) {
  // Without the unsigned cast, bytes from 0x80 up, as in UTF-8 letters, could be negative and
  // count as control characters.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

std::string escape(char c) {
  if (c == '\n') return "\\n";
  if (c == '\r') return "\\r";
  if (c == '\t') return "\\t";
  constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  return {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

}  // namespace

bool holds_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), is_control);
}

std::string shown_text(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (is_control(c)) {
      shown += escape(c);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

std::string quoted_text(std::string_view text) { return files::quoted_input(shown_text(text)); }

}  // namespace prepare
