// Fuzzes quorvantelis-prepare from the series file to the texts of the files
// it writes, read back in memory by the program's own readers. The first
// byte chooses the options; the rest is the series file. The options name
// the first columns of its header, as a user would type them: column 1 the
// dependent variable, column 2 the cause, column 3 (bits 3-4) unused, --exog,
// --date or a second cause. Bits 0-1 give --lags (0 to 3), bit 7 one more
// lag of each cause, bit 2 --no-constant, bit 5 --mindf 0, bit 6 a window of
// half the records.
//
// A preparation that refuses its input must say why on one line. One that
// accepts it must write a parameter file, a data file and a periods file
// that the program reads without a warning, with every value, name and
// label as prepared, no two names alike as the program reads them, and a
// names file that tells each name's series.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/data_file.h"
#include "files/data_file_writer.h"
#include "files/input_file.h"
#include "files/input_warnings.h"
#include "files/parameter_file.h"
#include "files/periods_file.h"
#include "files/sample_data.h"
#include "files/series_csv.h"
#include "prepare/cell_text.h"
#include "prepare/command_line.h"
#include "prepare/prepare.h"
#include "prepare/prepare_error.h"
#include "tests/fuzz/memory_stream.h"

namespace {

constexpr const char* kSeriesName = "series.csv";

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

fuzz::Stream stream_of(std::string_view text) {
  return fuzz::open_memory_stream(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The command line the option byte asks for on `table`.
std::vector<std::string> arguments(std::uint8_t choice, const files::SeriesTable& table) {
  const auto name = [&](std::size_t j) { return std::string(prepare::trimmed(table.names[j])); };
  const int lags = choice & 3;
  std::vector<std::string> args = {"quorvantelis-prepare", kSeriesName, "--dependent", name(0),
                                   "--lags", std::to_string(lags)};
  std::string causes = name(1);
  if (table.names.size() > 2) {
    switch ((choice >> 3) & 3) {
      case 1: args.insert(args.end(), {"--exog", name(2)}); break;
      case 2: args.insert(args.end(), {"--date", name(2)}); break;
      case 3: causes += "," + name(2); break;
      default: break;
    }
  }
  args.insert(args.end(), {"--cause", causes});
  if (lags == 0 || (choice & 0x80) != 0) {
    args.insert(args.end(), {"--cause-lags", std::to_string(lags + 1)});
  }
  if ((choice & 0x04) != 0) args.push_back("--no-constant");
  if ((choice & 0x20) != 0) args.insert(args.end(), {"--mindf", "0"});
  if ((choice & 0x40) != 0) {
    args.insert(args.end(), {"--window", std::to_string(table.records.size() / 2 + 1)});
  }
  return args;
}

void check_one_line(const std::string& text, const char* what) {
  if (text.find_first_of("\r\n") != std::string::npos) {
    fail(std::string(what) + " of many lines: " + text);
  }
}

// The value prepare took the text for (prepare/cell_text.h).
double value_of(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// `allowed`, when given, is part of a warning that the values themselves call for.
void check_no_warning(files::InputWarnings& warnings, const char* file,
                      std::string_view allowed = {}) {
  for (const std::string& line : warnings.take_lines()) {
    if (!allowed.empty() && line.find(allowed) != std::string::npos) continue;
    fail(std::string(file) + ": " + line);
  }
}

// Whether a value's square overflows single precision, which the data file's
// reader warns of: the series, not the preparation, is at fault.
bool has_huge_value(const prepare::PreparedFiles& prepared) {
  const double largest = std::sqrt(static_cast<double>(std::numeric_limits<float>::max()));
  for (const std::vector<std::string>& row : prepared.rows) {
    for (const std::string& text : row) {
      if (std::fabs(value_of(text)) > largest) return true;
    }
  }
  return false;
}

files::RunParameters read_parameters(const std::string& text) {
  fuzz::Stream stream = stream_of(text);
  files::InputFile file(files::kParameterFileName, stream.get());
  files::RunParameters p;
  files::InputWarnings warnings;
  for (const files::ParameterRecord& r : files::kParameterRecords) {
    files::read_record(file, p, r.record, warnings);
  }
  check_no_warning(warnings, files::kParameterFileName);
  return p;
}

std::string padded(std::string name) {
  name.resize(files::kNameLength, ' ');
  return name;
}

void check_data_file(const prepare::PreparedFiles& prepared, int n, int numreg, int numlag) {
  if (prepared.names.size() != static_cast<std::size_t>(numreg) + 1 ||
      prepared.rows.size() != static_cast<std::size_t>(n)) {
    fail("the data file's shape differs from the parameter file's");
  }
  const std::string text = files::data_file_text(prepared.names, prepared.rows);
  fuzz::Stream stream = stream_of(text);
  files::InputFile file(files::kDataFileName, stream.get());
  files::SampleData sample(n, numreg);
  files::InputWarnings warnings;
  files::read_data_file(file, n, numreg, numlag, sample, warnings);
  check_no_warning(warnings, files::kDataFileName,
                   has_huge_value(prepared) ? "larger than 1.8E+19 in magnitude" : "");
  std::set<std::string> seen;
  for (int k = 0; k <= numreg; ++k) {
    const std::string name = padded(prepared.names[k]);
    if (prepared.names[k].size() > files::kNameLength || sample.varname[k] != name) {
      fail("name '" + prepared.names[k] + "' read as '" + sample.varname[k] + "'");
    }
    if (!seen.insert(name).second) fail("two columns named '" + name + "'");
  }
  for (int t = 1; t <= n; ++t) {
    const std::vector<std::string>& row = prepared.rows[t - 1];
    for (int j = 0; j <= numreg; ++j) {
      const double read = j == 0 ? sample.y()[t - 1] : sample.x_at(t, j);
      if (!same_bits(read, value_of(row[j]))) fail("value '" + row[j] + "' read as another");
    }
  }
}

void check_periods_file(const prepare::PreparedFiles& prepared) {
  const std::vector<std::string> labels = files::read_periods_text(
      files::kPeriodsFileName, files::periods_file_text(prepared.labels));
  if (labels != prepared.labels) fail("the periods file reads back other labels");
}

// Each line of the names file names the data file's column in its order;
// the first 1 + numlag are the dependent variable and its lags.
void check_names_file(const prepare::PreparedFiles& prepared, const std::string& dependent,
                      int numlag) {
  fuzz::Stream stream = stream_of(prepared.names_file);
  files::InputFile file("quorvantelis_names.csv", stream.get());
  const files::SeriesTable table = files::read_series_csv(file);
  if (table.names != std::vector<std::string>{"name", "column", "lag"} ||
      table.records.size() != prepared.names.size()) {
    fail("the names file has another header or another number of lines");
  }
  for (std::size_t k = 0; k < table.records.size(); ++k) {
    const std::vector<std::string>& fields = table.records[k].fields;
    if (fields[0] != prepared.names[k]) fail("the names file names '" + fields[0] + "'");
    if (k <= static_cast<std::size_t>(numlag) &&
        (fields[1] != dependent || fields[2] != std::to_string(k))) {
      fail("the names file gives '" + fields[0] + "' to another column or lag");
    }
  }
}

void check_prepared(const prepare::Preparation& preparation,
                    const prepare::PrepareOptions& options) {
  for (const std::string& line : preparation.warnings) check_one_line(line, "a warning");
  const prepare::PreparedFiles& prepared = preparation.files;
  const files::RunParameters p = read_parameters(prepared.parameters);
  const int numreg = p.numlag + p.numvarreadin;
  if (p.numlag != options.lags || p.n != static_cast<int>(prepared.labels.size())) {
    fail("the parameter file reads back other counts");
  }
  check_data_file(prepared, p.n, numreg, p.numlag);
  check_periods_file(prepared);
  check_names_file(prepared, options.dependent, p.numlag);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::Stream stream = fuzz::open_memory_stream(data + 1, size - 1);
  files::InputFile input(kSeriesName, stream.get());
  prepare::PrepareOptions options;
  prepare::Preparation preparation;
  try {
    const files::SeriesTable table = files::read_series_csv(input);
    if (table.names.size() < 2) return 0;
    const std::vector<std::string> words = arguments(data[0], table);
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    options = prepare::parse_command_line(static_cast<int>(argv.size()), argv.data());
    preparation = prepare::prepare_table(table, options);
  } catch (const prepare::PrepareError& error) {
    check_one_line(error.what(), "a refusal");
    return 0;
  } catch (const files::InputError& error) {
    check_one_line(error.what(), "a refusal");
    return 0;
  }
  try {
    check_prepared(preparation, options);
  } catch (const files::InputError& error) {
    fail(std::string("the program refuses what was prepared: ") + error.what());
  }
  return 0;
}
