// A date label's year and the share of the year gone before it.
#include "plot/period_time.h"

#include "files/period_label.h"

namespace plot {
namespace {

// The days of the year gone before `day`.
int days_before(const files::PeriodLabel& day) {
  int days = day.day - 1;
  for (int month = 1; month < day.period; ++month) days += files::days_in_month(day.year, month);
  return days;
}

double share_gone(const files::PeriodLabel& period) {
  if (period.frequency == files::kDaily) {
    return days_before(period) / (files::leap_year(period.year) ? 366.0 : 365.0);
  }
  return (period.period - 1) / static_cast<double>(period.frequency);
}

}  // namespace

std::optional<PeriodTime> period_time(std::string_view label) {
  const std::optional<files::PeriodLabel> period = files::parse_period_label(label);
  // Only the labels written as period_label_text writes them are dates
  // here: "1983 Q1" or " 1983" are left as the user's own text.
  if (!period || period->year < 1 || files::period_label_text(*period) != label) {
    return std::nullopt;
  }
  return PeriodTime{period->year, share_gone(*period)};
}

}  // namespace plot
