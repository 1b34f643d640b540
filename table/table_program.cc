// quorvantelis-table's run: read the folder's files, form the table, write it.
#include "table/table_program.h"

#include <new>

#include "files/input_file.h"
#include "files/names_file.h"
#include "files/parameter_file.h"
#include "files/periods_file.h"
#include "files/results_table.h"
#include "files/working_folder.h"
#include "report/output_file.h"
#include "table/run_table.h"
#include "table/table_text.h"

#include <filesystem>

namespace table {
namespace {

// The first eleven records: the window length, the twelfth, is read off
// the results' windows.
files::RunParameters read_run_parameters() {
  files::InputFile file(files::kParameterFileName);
  return files::read_parameters_through(file, files::records::kRecordIlagdep);
}

// The series' names when the names file tells them, else the data file's
// names as the results table's notes and the printout show them.
void name_series(RunDescription& run, const files::RunParameters& p) {
  const auto names = files::read_names_if_present(files::kNamesFileName);
  if (!names || names->columns.empty()) {
    run.dependent = "the dependent variable";
    run.causes = {"the last " + std::to_string(p.numcause) + " columns"};
    run.cause_lags = p.numcause;
    return;
  }
  run.dependent = names->dependent_series();
  run.causes = names->cause_series(p.numcause);
  run.augment = names->augmentation_lags(p.numcause);
  run.cause_lags = run.causes.empty() ? 0 : p.numcause / static_cast<int>(run.causes.size());
}

RunDescription describe_run() {
  const files::RunParameters p = read_run_parameters();
  RunDescription run;
  run.numlag = p.numlag;
  run.numsim = p.numsim;
  run.wild = p.iwild == 1;
  name_series(run, p);
  std::error_code error;
  if (std::filesystem::exists(files::kPeriodsFileName, error)) {
    run.labels = files::read_periods(files::kPeriodsFileName);
  }
  return run;
}

std::string table_of(const TableOptions& options) {
  if (!options.folder.empty()) files::enter_folder(options.folder);
  const RunDescription run = describe_run();
  files::InputFile results(files::kResultsFileName);
  std::vector<files::ResultRow> rows = files::read_results(results, numeric::Precision::kDouble);
  if (options.full_sample)
    std::erase_if(rows, [](const files::ResultRow& r) { return r.window != 0; });
  return table_text(run_table(rows, run, options.statistics), options.format);
}

int run(const TableOptions& options, std::FILE* out) {
  switch (options.action) {
    case TableOptions::Action::kHelp: std::fputs(kTableUsage, out); return kTableDone;
    case TableOptions::Action::kVersion:
      std::fprintf(out, "quorvantelis-table %s\n", kTableVersion);
      return kTableDone;
    default: break;
  }
  const std::string text = table_of(options);
  if (options.out.empty()) {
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

int fail(std::FILE* err, const char* message, int status) {
  std::fprintf(err, "quorvantelis-table: %s\n", message);
  return status;
}

}  // namespace

const char* const kTableVersion = QUORVANTELIS_VERSION;

int run_table_program(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  try {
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
