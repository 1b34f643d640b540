// std::to_chars into a string that grows until the text fits.
#pragma once

#include <charconv>
#include <stdexcept>
#include <string>
#include <system_error>

namespace report {

// On a buffer too small, std::to_chars reports value_too_large and leaves
// the buffer's characters undefined: the conversion is retried in a larger
// one, so the text is always whole. A fixed double with its decimals, the
// longest of them, needs a few hundred characters.
template <class... Args>
std::string chars_text(Args... args) {
  constexpr std::size_t kLongest = std::size_t{1} << 16;
  std::string text(32, '\0');
  for (;;) {
    const auto result = std::to_chars(text.data(), text.data() + text.size(), args...);
    if (result.ec == std::errc()) {
      text.resize(static_cast<std::size_t>(result.ptr - text.data()));
      return text;
    }
    if (result.ec != std::errc::value_too_large || text.size() >= kLongest) {
      throw std::logic_error("number conversion failed");
    }
    text.resize(text.size() * 2);
  }
}

}  // namespace report
