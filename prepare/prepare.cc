// A preparation from the series to the written files.
#include "prepare/prepare.h"

#include <new>

#include "files/data_file.h"
#include "files/input_file.h"
#include "files/options_file.h"
#include "files/parameter_file.h"
#include "files/periods_file.h"
#include "files/series_csv.h"
#include "prepare/cell_text.h"
#include "prepare/design.h"
#include "prepare/design_listing.h"
#include "prepare/lag_selection.h"
#include "prepare/lag_selection_table.h"
#include "prepare/missing_rows.h"
#include "prepare/names_file.h"
#include "prepare/output_files.h"
#include "prepare/period_labels.h"
#include "prepare/prepare_error.h"
#include "prepare/prepared_sample.h"
#include "prepare/prepared_series.h"
#include "prepare/run_parameters.h"
#include "prepare/sample_range.h"
#include "prepare/transforms.h"
#include "report/output_file.h"

namespace prepare {
namespace {

// The statuses of quorvantelis and quorvantelis-plot for the same failures.
constexpr int kInputError = 2;
constexpr int kOutputError = 3;
constexpr int kOutOfMemory = 4;
// Put in front of the failure line by fail() and of each warning by warnings(), so both kinds of
// message on standard error start alike.
constexpr const char* kPrefix = "quorvantelis-prepare: ";

// Each value is the text the series file has: no digit is lost on the way.
std::vector<std::vector<std::string>> data_rows(const files::SeriesTable& table,
                                                const Design& design,
                                                const std::vector<int>& records) {
  // `records` holds the panel's index of each kept period. A lagged value is read `lag` records
  // earlier: the period at record 10 with lag 2 takes its text from record 8. Each r must
  // therefore be at least the column's lag, which find_sample ensures by not starting the sample
  // before the longest lag fits. A negative source marks a column that no series feeds; it is
  // written as "1" in every row.
  std::vector<std::vector<std::string>> rows;
  for (int r : records) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const DesignColumn& column : design.columns) {
      row.emplace_back(
          column.source < 0 ? "1" : trimmed(table.records[r - column.lag].fields[column.source]));
    }
  }
  return rows;
}

// In the order of design.columns, the order data_rows() follows too, so the names and the values
// of a row line up.
std::vector<std::string> column_names(const Design& design) {
  std::vector<std::string> names;
  for (const DesignColumn& column : design.columns) names.push_back(column.name);
  return names;
}

// Both ends are included: taumin 15 and taumax 85 give "tau 15 to 85".
std::string split_points(int taumin, int taumax) {
  return "tau " + std::to_string(taumin) + " to " + std::to_string(taumax);
}

// `labels` are those of the kept periods and must not be empty, since the first and the last of
// them are quoted.
std::string summary_line(const PrepareOptions& options, const files::RunParameters& p,
                         const std::vector<std::string>& labels) {
  std::string line = "wrote " + output_path(options.out, files::kParameterFileName) + ", " +
                     output_path(options.out, files::kDataFileName) + " and " +
                     output_path(options.out, files::kPeriodsFileName) + ": periods " +
                     labels.front() + " to " + labels.back() + ", n " + std::to_string(p.n) +
                     ", k " + std::to_string(p.numreg) + ", mindf " + std::to_string(p.mindf) +
                     ", " + split_points(p.taumin, p.taumax);
  // Inside a window the last split point follows the rule run_parameters() uses for the sample,
  // with the window's length in place of n: a window of 60 with numreg 5 and mindf 10 has tau 15
  // to 45. Without --window, p.lengthwindow is n + 1 and is not shown.
  if (options.window) {
    line += "; windows of " + std::to_string(p.lengthwindow) + ": " +
            split_points(p.taumin, p.lengthwindow - p.mindf - p.numreg);
  }
  if (options.precision != numeric::Precision::kSingle) {
    line += "; " + std::string(files::precision_name(options.precision)) + " precision in " +
            output_path(options.out, files::kOptionsFileName);
  }
  return line;
}

// Runs in single precision need no options file.
std::optional<std::string> options_file(numeric::Precision precision) {
  if (precision == numeric::Precision::kSingle) return std::nullopt;
  return files::options_file_text(precision);
}

// The summary line, then the names when some were kept apart or a series is
// transformed: the console of every other run stays as it was.
std::vector<std::string> output_lines(const PrepareOptions& options, const files::RunParameters& p,
                                      const std::vector<std::string>& labels,
                                      const Design& design) {
  std::vector<std::string> lines = {summary_line(options, p, labels)};
  // An augmented design gets its own listing in place of the names listing, even when names were
  // kept apart or a series is transformed; the two are not both printed.
  if (options.augment > 0) {
    const std::vector<std::string> listing =
        design_listing(design, options.augment, output_path(options.out, kNamesFileName));
    lines.insert(lines.end(), listing.begin(), listing.end());
  } else if (names_kept_apart(design) || !options.transforms.empty()) {
    for (std::string& line : names_listing(design, output_path(options.out, kNamesFileName))) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// The hint about a column that looks like dates makes sense only when the periods are row numbers,
// so a date column (0 or above) suppresses it. The warning about omitted periods does not depend
// on that.
std::vector<std::string> warnings(const files::SeriesTable& table, const Design& design,
                                  int date_column, const SampleRange& range) {
  std::vector<std::string> lines;
  if (date_column < 0) {
    if (const auto warning = date_column_warning(table, design)) {
      lines.push_back(std::string(kPrefix) + "warning: " + *warning);
    }
  }
  if (const auto warning = omitted_warning(range)) {
    lines.push_back(std::string(kPrefix) + "warning: " + *warning);
  }
  return lines;
}

// Takes a plain C string, so reporting that memory ran out builds no std::string. Returning the
// status lets each handler of run_command() report and return in one statement.
int fail(std::FILE* err, const char* message, int status) {
  std::fprintf(err, "%s%s\n", kPrefix, message);
  return status;
}

}  // namespace

// The lags are settled first, because the design, its sample and its parameters all depend on
// them. From there on `options` is the choice's copy and not `asked`; it refers into `choice`,
// which has to live until the end.
PanelPreparation prepare_on_panel(const SeriesPanel& panel, const PrepareOptions& asked) {
  const LagChoice choice = choose_lags(panel, asked);
  const PrepareOptions& options = choice.options;
  Design built = build_design(panel.column_index(), options);
  note_transforms(built, options.transforms);
  // `built` is moved into the sample here, so the design is read back from prepared.sample
  // afterwards.
  PanelPreparation prepared{prepare_sample(panel, std::move(built), options), {}, {}, {}, {}};
  const Design& design = prepared.sample.design;
  const std::vector<std::string>& labels = panel.labels();
  prepared.records = kept_records(prepared.sample.range);
  prepared.labels.reserve(prepared.records.size());
  // Periods that the sample leaves out get no label here, which keeps the labels, the records and
  // the data rows the same length and in the same order.
  for (int r : prepared.records) prepared.labels.push_back(labels[r]);
  prepared.lines = output_lines(options, prepared.sample.parameters, prepared.labels, design);
  // The listing of the lag selection is given all the panel's labels, not just the kept ones, and
  // its lines come after the summary and the names.
  if (choice.selection) {
    prepared.lag_selection = lag_selection_file_text(*choice.selection);
    const std::vector<std::string> listing = lag_selection_listing(
        *choice.selection, labels, output_path(options.out, kLagSelectionFileName));
    prepared.lines.insert(prepared.lines.end(), listing.begin(), listing.end());
  }
  return prepared;
}

std::vector<std::string> preparation_warnings(const SeriesPanel& panel,
                                              const PanelPreparation& prepared) {
  return warnings(panel.table(), prepared.sample.design, panel.date_column(),
                  prepared.sample.range);
}

// The panel is loaded with the columns of the widest design, so that whichever order choose_lags()
// settles on finds its series already read. A date column of -1 means that the periods are
// numbered by row.
Preparation prepare_table(const files::SeriesTable& table, const PrepareOptions& asked) {
  const Design widest = build_design(table, widest_order(asked));
  const int date_column = asked.date.empty() ? -1 : find_column(table, asked.date, "--date");
  const SeriesPanel panel(table, date_column, design_sources(widest));
  PanelPreparation prepared = prepare_on_panel(panel, asked);
  const Design& design = prepared.sample.design;
  Preparation preparation;
  // The values are given in the order of the members of PreparedFiles, so a member added or moved
  // there has to be matched here. The labels and the lag selection are moved out of `prepared`;
  // the warnings and lines taken below use neither.
  preparation.files = {files::parameter_file_text(prepared.sample.parameters),
                       column_names(design),
                       data_rows(table, design, prepared.records),
                       std::move(prepared.labels),
                       names_file_text(design),
                       options_file(asked.precision),
                       std::move(prepared.lag_selection)};
  preparation.warnings = preparation_warnings(panel, prepared);
  preparation.lines = std::move(prepared.lines);
  return preparation;
}

// prepared_series() rewrites --from and --to in the copy `prepared` to the labels of the
// normalised table. prepare_table() receives that copy by reference and so sees the rewritten
// bounds; given `options` instead, it would look for labels the table may no longer hold.
Preparation prepare_read_series(const files::SeriesTable& read, const PrepareOptions& options) {
  PrepareOptions prepared = options;
  const std::vector<int> used = design_sources(build_design(read, options));
  return prepare_table(prepared_series(read, used, prepared), prepared);
}

Preparation prepare_inputs(const PrepareOptions& options) {
  files::InputFile input(options.series);
  const files::SeriesTable table = files::read_series_csv(input);
  Preparation preparation = prepare_read_series(table, options);
  // Writing comes last: a mistake in the command or the series throws before an output file is
  // touched.
  write_prepared_files(options.out, preparation.files, options.force);
  return preparation;
}

int run_command(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  try {
    const PrepareOptions options = parse_command_line(argc, argv);
    if (options.action == PrepareOptions::Action::kHelp) {
      std::fputs(kUsage, out);
    } else if (options.action == PrepareOptions::Action::kVersion) {
      std::fprintf(out, "quorvantelis-prepare %s\n", kVersion);
    } else {
      // The warnings and lines are printed only once prepare_inputs() has returned, with the files
      // written. A run that fails therefore prints its one failure line and does not claim to have
      // written anything.
      const Preparation preparation = prepare_inputs(options);
      for (const std::string& line : preparation.warnings) std::fprintf(err, "%s\n", line.c_str());
      for (const std::string& line : preparation.lines) std::fprintf(out, "%s\n", line.c_str());
    }
    return 0;
  } catch (const PrepareError& error) {
    return fail(err, error.what(), kInputError);
  } catch (const files::InputError& error) {
    return fail(err, error.what(), kInputError);
  } catch (const report::OutputError& error) {
    return fail(err, error.what(), kOutputError);
  } catch (const std::bad_alloc&) {
    return fail(err, "out of memory", kOutOfMemory);
  }
}

}  // namespace prepare
