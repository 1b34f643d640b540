// A period's label read as a place in the calendar: its year, its period of
// the year and how many periods a year has.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The frequency of calendar dates, whose days do not divide the year evenly.
inline constexpr int kDaily = -1;

struct PeriodLabel {
  int year = 0;
  // From 1: the month (frequency 12), the quarter (4), 1 (annual), or the
  // period of a decimal year of another frequency; a daily date's month.
  int period = 1;
  int frequency = 1;  // periods a year, or kDaily
  int day = 0;        // a daily date's day of the month, 0 otherwise

  bool operator==(const PeriodLabel&) const = default;
};

bool leap_year(int year);
// The days of `month` (1 to 12) in `year`.
int days_in_month(int year, int month);

// One label on its own, blanks around it ignored: YYYY-MM-DD (daily), YYYY-MM
// (monthly), YYYYQn, YYYY Qn or YYYY-Qn (quarterly), YYYY (annual); with a
// `frequency` above 0, also a decimal year as R's time() gives it (1983.0833
// is February 1983 at frequency 12) and a date on the first day of one of
// that frequency's periods (1983-04-01 is 1983Q2 at frequency 4). None for
// any other text, or a form of another frequency than the one given.
std::optional<PeriodLabel> parse_period_label(std::string_view text, int frequency = 0);

// The label in its normal form: 1983-02, 1983Q1, 1983, or 1983-02-01 for a
// day; a decimal year of another frequency as the shortest decimal that
// reads back as year + (period - 1) / frequency.
std::string period_label_text(const PeriodLabel& label);

// A column of labels read together.
struct PeriodColumn {
  // Periods a year, kDaily for dates, 0 when the labels are text (they are
  // not all of one form, or the spacing of decimal years tells no frequency).
  int frequency = 0;
  // By label, each read at `frequency`; none for an empty label. Empty when
  // the labels are text.
  std::vector<std::optional<PeriodLabel>> periods;
  // With a frequency asked: the first label that is none of its periods, or -1.
  int off_frequency = -1;
};

// The labels read as one column, empty labels passed over. All must have
// one form; plain years among decimal years are decimal years (R writes
// 1983 for January). The frequency is the one asked (above 0), or else the
// form's own; decimal years without one asked take it from the smallest step
// between neighbours; dates all on the first of a month, one month (or a
// quarter, or a year) apart, are monthly (quarterly, annual).
PeriodColumn read_period_column(const std::vector<std::string>& labels, int frequency = 0);

}  // namespace files
