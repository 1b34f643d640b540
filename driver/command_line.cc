// Parsing the command line.
#include "driver/command_line.h"

#include <charconv>
#include <string>
#include <string_view>

#include "files/precision_name.h"

namespace driver {
namespace {

// More threads than this only cost memory, a workspace each, on any machine
// the program runs on.
constexpr int kMostThreads = 1024;

// The whole text must be the number: "8x" stops the scan before the end, "+8" and "" do not parse,
// and a number too large for an int sets an error code. The range check then refuses 0 and 1025.
int parse_threads(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end || text.empty() || value < 1 ||
      value > kMostThreads) {
    throw UsageError("--threads takes a whole number of threads from 1 to " +
                     std::to_string(kMostThreads) + ", not '" + std::string(text) + "'");
  }
  return value;
}

struct KernelBuild {
  std::string_view name;
  numeric::KernelChoice choice;
  const char* needs;  // what a CPU must have to run it
};

// The names are matched exactly, case included. A build added here must also be named in the
// messages that list the choices and in the usage text, which do not read this table.
constexpr KernelBuild kKernelBuilds[] = {
    {"portable", numeric::KernelChoice::kPortable, "x86-64"},
    {"avx2", numeric::KernelChoice::kAvx2, "AVX2"},
    {"avx512", numeric::KernelChoice::kAvx512, "AVX-512 F, VL and DQ"},
};

// The name is looked up before the CPU is asked, so a known build that this CPU cannot run gets a
// message saying what it needs, and only an unknown name gets the list of choices.
numeric::KernelChoice parse_kernels(std::string_view text, const numeric::CpuFeatures& cpu) {
  for (const KernelBuild& build : kKernelBuilds) {
    if (text != build.name) continue;
    if (!numeric::runs_on(build.choice, cpu)) {
      throw UsageError("--kernels " + std::string(text) + " needs a CPU with " + build.needs +
                       ", which this one lacks");
    }
    return build.choice;
  }
  throw UsageError("--kernels takes portable, avx2 or avx512, not '" + std::string(text) + "'");
}

numeric::Precision parse_precision(std::string_view text) {
  if (const auto precision = files::precision_named(text)) return *precision;
  throw UsageError("--precision takes single or double, not '" + std::string(text) + "'");
}

}  // namespace

const char* const kUsage =
    "usage: quorvantelis [-C DIR] [--threads N] [--kernels B] [--precision P] [--resume]\n"
    "       quorvantelis --help | --version\n"
    "\n"
    "Tests Granger causality as quorvantelis.inp asks, on quorvantelis_data.csv,\n"
    "both in the working folder, and writes quorvantelis.out (the report),\n"
    "quorvantelis_window_pvalues.csv (a row of p-values per rolling window),\n"
    "quorvantelis_results.csv (every statistic and p-value, a row each) and\n"
    "quorvantelis_coefficients.csv (every coefficient of the report's models).\n"
    "A quorvantelis_periods.csv beside them adds the periods' labels to the\n"
    "results; a quorvantelis_names.csv gives the series' names.\n"
    "\n"
    "  -C DIR         run in folder DIR: every file is read and written there\n"
    "  --threads N    run on N threads (default: every CPU the process may use)\n"
    "  --kernels B    compute with build B of the SIMD kernels: portable, avx2 or\n"
    "                 avx512 (default: avx2 where the CPU has it, else portable);\n"
    "                 every build gives the same bytes\n"
    "  --precision P  compute in single or double precision (default: as the\n"
    "                 folder's quorvantelis.options says, else single)\n"
    "  --resume       continue a stopped run after its last finished window\n"
    "  --help         show this text\n"
    "  --version      show the program's version\n"
    "\n"
    "Exit status: 0 finished, 1 stopped by a parameter check, 2 input or usage\n"
    "error, 3 output that cannot be written, 4 out of memory, 128+N signal N.\n";

const char* const kVersion = QUORVANTELIS_VERSION;

// Arguments are taken from left to right and a later one overwrites an earlier one. `--resume`,
// `--help` and `--version` share one field, so "--resume --help" ends as kHelp. Every argument is
// still checked: a bad one after `--help` throws all the same.
RunOptions parse_command_line(int argc, const char* const* argv, const numeric::CpuFeatures& cpu) {
  RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The next argument counts as the value whatever it looks like, so "-C --resume" names a
    // folder "--resume" and does not ask to resume.
    const bool has_value = i + 1 < argc;
    if (arg == "-C" && has_value) {
      options.folder = argv[++i];
      // An empty name can come from a quoted shell variable that is not set; it is refused here
      // instead of being passed on as a folder.
      if (options.folder.empty()) throw UsageError("-C needs a folder, not an empty name");
    } else if (arg == "--threads" && has_value) {
      options.threads = parse_threads(argv[++i]);
    } else if (arg.starts_with("--threads=")) {
      // 10 is the length of "--threads=", as it is of "--kernels="; "--precision=" takes 12.
      // Nothing after the equals sign leaves an empty text, which parse_threads refuses.
      options.threads = parse_threads(arg.substr(10));
    } else if (arg == "--kernels" && has_value) {
      options.kernels = parse_kernels(argv[++i], cpu);
    } else if (arg.starts_with("--kernels=")) {
      options.kernels = parse_kernels(arg.substr(10), cpu);
    } else if (arg == "--precision" && has_value) {
      options.precision = parse_precision(argv[++i]);
    } else if (arg.starts_with("--precision=")) {
      options.precision = parse_precision(arg.substr(12));
    } else if (arg == "--resume") {
      options.action = RunOptions::Action::kResume;
    } else if (arg == "--help") {
      options.action = RunOptions::Action::kHelp;
    } else if (arg == "--version") {
      options.action = RunOptions::Action::kVersion;
    } else if (arg == "-C") {
      // This and the three branches below are reached only when the option is the last argument,
      // because the branches above take it whenever a value follows. They must stay after those.
      throw UsageError("-C needs a folder");
    } else if (arg == "--threads") {
      throw UsageError("--threads needs a number of threads");
    } else if (arg == "--kernels") {
      throw UsageError("--kernels needs a build: portable, avx2 or avx512");
    } else if (arg == "--precision") {
      throw UsageError("--precision needs single or double");
    } else {
      // Joined forms such as "-C=DIR" end here too, since only the three long options with a value
      // accept an equals sign.
      throw UsageError("unknown argument '" + std::string(arg) + "' (see quorvantelis --help)");
    }
  }
  return options;
}

}  // namespace driver
