// quorvantelis-table's run: read the folder's files, form the table, write it.
#include "table/table_program.h"

#include <filesystem>
#include <new>
#include <optional>
#include <utility>

#include "files/input_file.h"
#include "files/names_file.h"
#include "files/parameter_file.h"
#include "files/periods_file.h"
#include "files/results_table.h"
#include "files/working_folder.h"
#include "report/output_file.h"
#include "table/run_files.h"

namespace table {
namespace {

// The parameter file is read before the names file, and the periods file
// after it, so that a broken parameter file is what the user hears of first.
RunDescription describe_folder_run() {
  files::InputFile parameters(files::kParameterFileName);
  const files::RunParameters p = read_run_parameters(parameters);
  const std::optional<files::ColumnNames> names =
      files::read_names_if_present(files::kNamesFileName);
  std::vector<std::string> labels;
  std::error_code error;
  // With an error_code, exists() returns false on a failed look-up instead of throwing, and the
  // labels then stay empty as they do without the file.
  if (std::filesystem::exists(files::kPeriodsFileName, error)) {
    labels = files::read_periods(files::kPeriodsFileName);
  }
  return describe_run(p, names, std::move(labels));
}

std::string table_of(const TableOptions& options) {
  // Must come before any file is opened, since the input files are named without a folder. A
  // relative --out is opened later still, so it lands in this folder too.
  if (!options.folder.empty()) files::enter_folder(options.folder);
  const RunDescription run = describe_folder_run();
  files::InputFile results(files::kResultsFileName);
  return run_table_text(results, run, options.statistics, options.format, options.full_sample);
}

// Help and version return before any input is read, so they work in a folder without a run.
int run(const TableOptions& options, std::FILE* out) {
  switch (options.action) {
    case TableOptions::Action::kHelp: std::fputs(kTableUsage, out); return kTableDone;
    case TableOptions::Action::kVersion:
      std::fprintf(out, "quorvantelis-table %s\n", kTableVersion);
      return kTableDone;
    default: break;
  }
  // The whole text is formed before the output is created, so an input error leaves an existing
  // --out file untouched.
  const std::string text = table_of(options);
  if (options.out.empty()) {
    // A buffered write can succeed and fail only when flushed, so both results are checked before
    // the run counts as done.
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
      throw report::OutputError("standard output: cannot be written");
    }
    return kTableDone;
  }
  report::OutputFile file = report::OutputFile::create(options.out);
  file.write(text);
  file.close();
  return kTableDone;
}

// Takes a plain C string so that reporting a failure builds no std::string, which matters after
// bad_alloc.
int fail(std::FILE* err, const char* message, int status) {
  std::fprintf(err, "quorvantelis-table: %s\n", message);
  return status;
}

}  // namespace

const char* const kTableVersion = QUORVANTELIS_VERSION;

int run_table_program(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  try {
    // Parsing happens inside the try so that its UsageError becomes a message and a status. The
    // same handler serves a UsageError thrown later, for a statistic that no sample has.
    return run(parse_table_command_line(args), out);
  } catch (const UsageError& error) {
    return fail(err, error.what(), kTableInputError);
  } catch (const files::InputError& error) {
    return fail(err, error.what(), kTableInputError);
  } catch (const report::OutputError& error) {
    return fail(err, error.what(), kTableOutputError);
  } catch (const std::bad_alloc&) {
    return fail(err, "out of memory", kTableOutOfMemory);
  }
}

}  // namespace table
