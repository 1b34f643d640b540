// Reading and writing the options file.
#include "files/options_file.h"

namespace files {
namespace {

// Handles a file whose one possible setting is --precision. Reading trims each line, skips blank
// lines and those starting with #, and has precision_value split off the value before it is looked
// up by name; writing produces a single line in the form with a space.
constexpr std::string_view kPrecisionOption = "--precision";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // A character other than a blank was found, so the search from the end succeeds too: "  a b "
  // has first 2 and last 4, a length of 3.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of "--precision VALUE" or "--precision=VALUE"; none for a line
// that gives another option.
std::optional<std::string_view> precision_value(std::string_view line) {
  if (!line.starts_with(kPrecisionOption)) return std::nullopt;
  const std::string_view rest = line.substr(kPrecisionOption.size());
  if (rest.starts_with('=')) return rest.substr(1);
  if (rest.starts_with(' ') || rest.starts_with('\t')) return trimmed(rest);
  // A bare --precision counts as the option with an empty value, whereas "--precisions" falls
  // through as another option.
  if (rest.empty()) return rest;
  return std::nullopt;
}

}  // namespace

std::string options_file_text(numeric::Precision precision) {
  return std::string(kPrecisionOption) + ' ' + precision_name(precision) + '\n';
}

FolderOptions read_options_file(InputFile& file) {
  FolderOptions options;
  std::string text;
  while (file.next_line(text)) {
    const std::string_view line = trimmed(text);
    if (line.empty() || line.starts_with('#')) continue;
    const std::optional<std::string_view> value = precision_value(line);
    if (!value) file.fail("only --precision is taken here, not " + quoted_input(line));
    // A precision already set marks the option as seen, so repeating it is refused even with the
    // same value.
    if (options.precision) {
      file.fail("--precision is given twice (line " + std::to_string(options.precision_line) +
                " gives it too)");
    }
    options.precision = precision_named(*value);
    if (!options.precision) {
      file.fail("--precision takes single or double, not " + quoted_input(*value));
    }
    options.precision_line = file.line_number();
  }
  return options;
}

}  // namespace files
