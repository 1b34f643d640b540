// Finding the periods of the regression and the missing values inside them.
#include "prepare/sample_range.h"

#include <algorithm>

#include "files/input_file.h"
#include "prepare/cell_text.h"
#include "prepare/prepare_error.h"
#include "prepare/shown_text.h"

namespace prepare {
namespace {

// The records of one series a period needs: those `least_lag` to
// `most_lag` before it.
struct LagSpan {
  // Index of the series' column in the table; lag_spans() makes one span per source, so it is
  // unique among the spans.
  int source;
  int least_lag;
  int most_lag;
};

// Merges the columns that read the same series into one span, and skips columns without a source.
// A span has no gaps: lags 1 and 4 of a series become 1 to 4, so the records at lags 2 and 3 count
// as needed too.
std::vector<LagSpan> lag_spans(const Design& design) {
  std::vector<LagSpan> spans;
  for (const DesignColumn& column : design.columns) {
    if (column.source < 0) continue;
    auto span = std::find_if(spans.begin(), spans.end(),
                             [&](const LagSpan& s) { return s.source == column.source; });
    if (span == spans.end()) {
      spans.push_back(LagSpan{column.source, column.lag, column.lag});
    } else {
      span->least_lag = std::min(span->least_lag, column.lag);
      span->most_lag = std::max(span->most_lag, column.lag);
    }
  }
  return spans;
}

// Starts from 0, so a design that reads no series needs no records before its first period.
int most_lag(const std::vector<LagSpan>& spans) {
  int most = 0;
  for (const LagSpan& span : spans) most = std::max(most, span.most_lag);
  return most;
}

// Which periods have every value they need, from the counts of missing
// values in front of each record.
class Completeness {
 public:
  // Keeps references to the panel and the spans, so both must outlive this object.
  Completeness(const SeriesPanel& panel, const std::vector<LagSpan>& spans)
      : panel_(panel), records_(static_cast<int>(panel.table().records.size())), spans_(spans) {}

  bool complete(int period) const {
    for (const LagSpan& span : spans_) {
      // A period too near the start of the file is incomplete. The test for a negative index must
      // come first, because missing_in() would otherwise read in front of the counts.
      const int from = period - span.most_lag;
      if (from < 0 || missing_in(span, from, period - span.least_lag)) return false;
    }
    return true;
  }

  // Whether a record of `span`'s series from `first` to `last` is missing.
  bool missing_in(const LagSpan& span, int first, int last) const {
    // before[i] counts the missing values in records 0 to i - 1, so two lookups answer for a
    // stretch of whatever length. With only record 1 missing out of three, the counts are 0, 0, 1,
    // 1: records 0 to 1 compare 1 with 0 and hold a missing value, record 2 compares 1 with 1 and
    // does not. `first` must not be negative, and last + 1 may equal the number of records.
    const int* before = panel_.missing_before(span.source);
    return before[last + 1] != before[first];
  }

  // The first complete period from `first` on, in steps of `step`; -1 when
  // none is.
  int next_complete(int first, int step) const {
    // Both bounds are tested because the step may be 1 or -1. An empty table searched backwards
    // starts at -1 and ends at once.
    for (int r = first; r >= 0 && r < records_; r += step) {
      if (complete(r)) return r;
    }
    return -1;
  }

 private:
  const SeriesPanel& panel_;
  int records_;
  const std::vector<LagSpan>& spans_;
};

std::string quoted_column(const files::SeriesTable& table, int source) {
  return quoted_text(trimmed(table.names[source]));
}

// Describes the labels in file order, for the message about a period that is not there.
std::string label_range(const std::vector<std::string>& labels) {
  if (labels.empty()) return "no records";
  return quoted_text(labels.front()) + " to " + quoted_text(labels.back());
}

// Compares whole texts, so the bounds must already have the form of the labels. A label that
// occurs twice is refused, since it would not tell which record is meant; the message gives both
// lines.
int record_of(const std::vector<std::string>& labels, const std::string& label, const char* option,
              const files::SeriesTable& table) {
  const auto found = std::find(labels.begin(), labels.end(), label);
  if (found == labels.end()) {
    throw PrepareError(std::string(option) + ": no period " + quoted_text(label) + " in " +
                       table.file + ", whose periods run from " + label_range(labels));
  }
  const int r = static_cast<int>(found - labels.begin());
  const auto again = std::find(found + 1, labels.end(), label);
  if (again != labels.end()) {
    throw PrepareError(std::string(option) + ": period " + quoted_text(label) + " is on line " +
                       std::to_string(table.records[r].line) + " and on line " +
                       std::to_string(table.records[again - labels.begin()].line) + " of " +
                       table.file);
  }
  return r;
}

int first_period(const Completeness& completeness, const std::vector<LagSpan>& spans,
                 const std::vector<std::string>& labels, const PrepareOptions& options,
                 const files::SeriesTable& table) {
  // With --from, the only demand made here is that the longest lag fits in front: with 4 lags the
  // earliest start is record 4, the fifth one. Missing values from there on are left to
  // find_sample(). Without --from, the first complete period is taken.
  const int lags = most_lag(spans);
  if (options.from) {
    const int r = record_of(labels, *options.from, "--from", table);
    if (r < lags) {
      throw PrepareError("--from " + quoted_text(*options.from) + " leaves no room for " +
                         files::counted(lags, "lag") + " before it in " + table.file +
                         (lags < static_cast<int>(labels.size())
                              ? " (the earliest --from is " + quoted_text(labels[lags]) + ")"
                              : ""));
    }
    return r;
  }
  const int r = completeness.next_complete(0, 1);
  if (r < 0) {
    throw PrepareError(table.file + ": no period has a number in every column and lag the " +
                       "regression needs");
  }
  return r;
}

int last_period(const Completeness& completeness, const std::vector<std::string>& labels,
                const PrepareOptions& options, const files::SeriesTable& table) {
  // As with --from, a given bound is taken even if that period lacks a value. Without --to the
  // search runs backwards from the last record and may give -1, which check_order() reports.
  if (options.to) return record_of(labels, *options.to, "--to", table);
  return completeness.next_complete(static_cast<int>(labels.size()) - 1, -1);
}

void check_order(const SampleRange& range, const std::vector<std::string>& labels,
                 const PrepareOptions& options) {
  // Which message applies follows from the options given. With neither, the first and the last
  // complete period cannot be out of order, so the final throw is reached only with --from alone.
  // There range.last may be -1, and no label is then quoted.
  if (range.first <= range.last) return;
  const std::string first = quoted_text(labels[range.first]);
  if (options.from && options.to) {
    throw PrepareError("--from " + first + " comes after --to " + quoted_text(*options.to));
  }
  if (options.to) {
    throw PrepareError("--to " + quoted_text(*options.to) +
                       " comes before the first period with every lag, " + first);
  }
  throw PrepareError("--from " + first + " comes after the last period with every value" +
                     (range.last >= 0 ? ", " + quoted_text(labels[range.last]) : ""));
}

// The first missing value among the records the periods need, in the order
// of the file.
void check_no_missing(const SeriesPanel& panel, const Completeness& completeness,
                      const std::vector<LagSpan>& spans, const SampleRange& range) {
  // Asks the counts once per series, and walks the records only when there is a missing value to
  // name. The first index cannot be negative, because range.first leaves room for the longest lag.
  const bool any = std::any_of(spans.begin(), spans.end(), [&](const LagSpan& span) {
    return completeness.missing_in(span, range.first - span.most_lag, range.last - span.least_lag);
  });
  if (!any) return;
  const files::SeriesTable& table = panel.table();
  const std::vector<std::string>& labels = panel.labels();
  for (int r = range.first - most_lag(spans); r <= range.last; ++r) {
    for (const LagSpan& span : spans) {
      // Each series is needed over its own stretch only. For a sample of records 10 to 20, a
      // series with lags 1 to 4 needs records 6 to 19, so a gap at its record 20 is no error.
      if (r < range.first - span.most_lag || r > range.last - span.least_lag) continue;
      if (panel.kind(r, span.source) != CellKind::kMissing) continue;
      throw files::InputError(
          table.file, table.records[r].line,
          "column " + quoted_column(table, span.source) + ": a missing value inside the sample (" +
              shown_text(labels[range.first]) + " to " + shown_text(labels[range.last]) +
              ", with its lags; --missing omit leaves such periods out)");
    }
  }
}

// Used with --missing omit. The ends are tested as well, since a period given by --from or --to
// may itself be incomplete.
std::vector<int> incomplete_periods(const Completeness& completeness, const SampleRange& range) {
  std::vector<int> periods;
  for (int r = range.first; r <= range.last; ++r) {
    if (!completeness.complete(r)) periods.push_back(r);
  }
  return periods;
}

}  // namespace

// Without a date column the labels count from 1, as a user counts rows: record 0 is "1", so --from
// 5 starts at record 4. The texts are trimmed, so blanks around a label do not stop it from
// matching.
std::vector<std::string> record_labels(const files::SeriesTable& table, int date_column) {
  std::vector<std::string> labels;
  labels.reserve(table.records.size());
  for (std::size_t r = 0; r < table.records.size(); ++r) {
    labels.push_back(date_column < 0 ? std::to_string(r + 1)
                                     : std::string(trimmed(table.records[r].fields[date_column])));
  }
  return labels;
}

SampleRange find_sample(const SeriesPanel& panel, const Design& design,
                        const PrepareOptions& options) {
  const files::SeriesTable& table = panel.table();
  const std::vector<std::string>& labels = panel.labels();
  const std::vector<LagSpan> spans = lag_spans(design);
  const Completeness completeness(panel, spans);
  SampleRange range;
  range.first = first_period(completeness, spans, labels, options, table);
  range.last = last_period(completeness, labels, options, table);
  // Has to come before the missing values are looked at: both ways of treating them take the range
  // to run forwards from a valid first record to a valid last one.
  check_order(range, labels, options);
  if (options.omit_missing) {
    // The omitted periods stay between first and last and are only listed; prepare_on_panel() gets
    // the records that remain from kept_records().
    range.omitted = incomplete_periods(completeness, range);
  } else {
    check_no_missing(panel, completeness, spans, range);
  }
  return range;
}

}  // namespace prepare
