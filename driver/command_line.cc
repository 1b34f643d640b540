// Parsing the command line.
#include "driver/command_line.h"

#include <charconv>
#include <string>
#include <string_view>

namespace driver {
namespace {

int parse_threads(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end || text.empty() || value < 1) {
    throw UsageError("--threads takes a whole number of threads from 1 up, not '" +
                     std::string(text) + "'");
  }
  return value;
}

}  // namespace

RunOptions parse_command_line(int argc, const char* const* argv) {
  RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--threads" && has_value) {
      options.threads = parse_threads(argv[++i]);
    } else if (arg.starts_with("--threads=")) {
      options.threads = parse_threads(arg.substr(10));
    } else if (arg == "--kernels" && has_value && std::string_view(argv[i + 1]) == "portable") {
      options.kernels = numeric::KernelChoice::kPortable;
      ++i;
    } else if (arg == "--threads") {
      throw UsageError("--threads needs a number of threads");
    } else {
      throw UsageError("unknown argument '" + std::string(arg) + "' (usage: quorvantelis [--threads N])");
    }
  }
  return options;
}

}  // namespace driver
