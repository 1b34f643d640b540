// Reading the four date forms of the periods file's labels.
#include "plot/period_time.h"

#include <charconv>

namespace plot {
namespace {

// The number of exactly `digits` decimal digits at text[at], or -1.
int digits_at(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return -1;
  int value = 0;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, first + digits, value);
  return error == std::errc() && end == first + digits && text[at] != '-' && text[at] != '+' ? value
                                                                                             : -1;
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

// The days of `year` before day `day` of `month`.
int days_before(int year, int month, int day) {
  int days = day - 1;
  for (int m = 1; m < month; ++m) days += days_in_month(year, m);
  return days;
}

std::optional<PeriodTime> quarter_time(int year, std::string_view text) {
  const int quarter = digits_at(text, 5, 1);
  if (text.size() != 6 || text[4] != 'Q' || quarter < 1 || quarter > 4) return std::nullopt;
  return PeriodTime{year, (quarter - 1) / 4.0};
}

std::optional<PeriodTime> month_or_day_time(int year, std::string_view text) {
  const int month = digits_at(text, 5, 2);
  if (text[4] != '-' || month < 1 || month > 12) return std::nullopt;
  if (text.size() == 7) return PeriodTime{year, (month - 1) / 12.0};
  const int day = digits_at(text, 8, 2);
  if (text.size() != 10 || text[7] != '-' || day < 1 || day > days_in_month(year, month)) {
    return std::nullopt;
  }
  return PeriodTime{year, days_before(year, month, day) / (leap_year(year) ? 366.0 : 365.0)};
}

}  // namespace

std::optional<PeriodTime> period_time(std::string_view label) {
  const int year = digits_at(label, 0, 4);
  if (year < 1) return std::nullopt;
  if (label.size() == 4) return PeriodTime{year, 0};
  if (label.size() < 6) return std::nullopt;
  return label[4] == 'Q' ? quarter_time(year, label) : month_or_day_time(year, label);
}

}  // namespace plot
