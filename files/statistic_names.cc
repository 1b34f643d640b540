// Splitting a comma-separated list of statistics.
#include "files/statistic_names.h"

#include <algorithm>

namespace files {
namespace {

// The length is last - first + 1: " a b " has its first non-blank at 1 and its last at 3, so three
// characters stay, the inner blank included.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// A comma at list.size() means the last name has been taken. After a trailing comma, as in
// "usual_F,", start becomes 8, the list's length, so another turn finds an empty name and returns
// none.
std::optional<std::vector<std::string>> statistic_names(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    std::string name = trimmed(list.substr(start, comma - start));
    if (name.empty()) return std::nullopt;
    names.push_back(std::move(name));
    if (comma == list.size()) return names;
    start = comma + 1;
  }
}

}  // namespace files
