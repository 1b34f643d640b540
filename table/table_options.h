// The command line of quorvantelis-table: the folder, the format, the columns and the output.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace table {

// An option the program does not take, or a value it cannot use.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Format { kCsv, kMarkdown, kLatex };

struct TableOptions {
  enum class Action { kTable, kHelp, kVersion };
  Action action = Action::kTable;
  std::string folder;  // empty: the working directory
  Format format = Format::kCsv;
  std::vector<std::string> statistics;
  bool full_sample = false;  // the full sample's row alone
  std::string out;           // empty: standard output

  TableOptions();
};

// The format --format names; throws UsageError for a name it does not take.
Format format_named(const std::string& name);

// Reads `-C DIR`, `--format csv|markdown|latex`, `--statistics LIST` (names
// separated by commas), `--out FILE` (each but -C also as `--option=value`),
// `--full-sample`, `--help` and `--version`.
TableOptions parse_table_command_line(const std::vector<std::string>& args);

// The text `--help` prints.
extern const char* const kTableUsage;

}  // namespace table
