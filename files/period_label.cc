// Reading period labels in their usual forms, alone or as a column.
#include "files/period_label.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace files {
namespace {

// A decimal year may stray from its period by this share of a period: R
// writes 15 significant digits, people often 4 decimals (1983.0833).
constexpr double kPeriodTolerance = 0.05;

std::string_view without_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `text` when it is `count` digits, as a number; -1 otherwise.
int digits(std::string_view text, std::size_t count) {
  if (text.size() != count || !all_digits(text)) return -1;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// YYYY-MM-DD as a day, or YYYY-MM as a month.
std::optional<PeriodLabel> calendar_date(std::string_view text) {
  if ((text.size() != 7 && text.size() != 10) || text[4] != '-') return std::nullopt;
  const int year = digits(text.substr(0, 4), 4);
  const int month = digits(text.substr(5, 2), 2);
  if (year < 0 || month < 1 || month > 12) return std::nullopt;
  if (text.size() == 7) return PeriodLabel{year, month, 12, 0};
  const int day = text[7] == '-' ? digits(text.substr(8, 2), 2) : -1;
  if (day < 1 || day > days_in_month(year, month)) return std::nullopt;
  return PeriodLabel{year, month, kDaily, day};
}

// YYYYQn, YYYY Qn or YYYY-Qn.
std::optional<PeriodLabel> quarter(std::string_view text) {
  if (text.size() < 6) return std::nullopt;
  const int year = digits(text.substr(0, 4), 4);
  std::string_view rest = text.substr(4);
  if (rest.front() == ' ' || rest.front() == '-') rest.remove_prefix(1);
  if (year < 0 || rest.size() != 2 || (rest[0] != 'Q' && rest[0] != 'q')) return std::nullopt;
  const int q = digits(rest.substr(1), 1);
  if (q < 1 || q > 4) return std::nullopt;
  return PeriodLabel{year, q, 4, 0};
}

// YYYY or YYYY.fraction as a number; none for any other text.
std::optional<double> decimal_year(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  if (digits(whole, 4) < 0) return std::nullopt;
  if (point != std::string_view::npos && !all_digits(text.substr(point + 1))) return std::nullopt;
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The period of `frequency` the decimal year `value` starts, if it is near
// enough to the start of one.
std::optional<PeriodLabel> period_of_year(double value, int frequency) {
  int year = static_cast<int>(std::floor(value));
  const double place = (value - year) * frequency;
  int index = static_cast<int>(std::lround(place));
  if (std::fabs(place - index) > kPeriodTolerance) return std::nullopt;
  if (index == frequency) {
    ++year;
    index = 0;
  }
  return PeriodLabel{year, index + 1, frequency, 0};
}

// A day on the first of a period of `frequency` (12, 4 or 1) as that period.
std::optional<PeriodLabel> period_of_day(const PeriodLabel& day, int frequency) {
  if (frequency <= 0 || 12 % frequency != 0 || day.day != 1) return std::nullopt;
  const int months = 12 / frequency;
  if ((day.period - 1) % months != 0) return std::nullopt;
  return PeriodLabel{day.year, (day.period - 1) / months + 1, frequency, 0};
}

std::optional<PeriodLabel> at_frequency(std::optional<PeriodLabel> label, int frequency) {
  if (!label || frequency == 0 || label->frequency == frequency) return label;
  if (label->frequency == kDaily) return period_of_day(*label, frequency);
  return std::nullopt;
}

// The periods a year of decimal years one `step` apart, or 0 when the step
// is no whole fraction of a year.
int frequency_of_step(double step) {
  if (!(step > 0.0) || step > 1.0 + kPeriodTolerance) return 0;
  const int frequency = static_cast<int>(std::lround(1.0 / step));
  return std::fabs(frequency * step - 1.0) <= kPeriodTolerance ? frequency : 0;
}

int month_number(const PeriodLabel& day) { return day.year * 12 + day.period - 1; }

// Dates all on the first of a month at one step of 1, 3 or 12 months, each
// starting a period of that frequency, are that frequency's periods.
int frequency_of_days(const std::vector<PeriodLabel>& days) {
  if (days.size() < 2) return kDaily;
  const int step = month_number(days[1]) - month_number(days[0]);
  if (step != 1 && step != 3 && step != 12) return kDaily;
  for (std::size_t i = 0; i < days.size(); ++i) {
    if (days[i].day != 1 || (days[i].period - 1) % step != 0) return kDaily;
    if (i > 0 && month_number(days[i]) - month_number(days[i - 1]) != step) return kDaily;
  }
  return 12 / step;
}

// The step between neighbouring decimal years that is smallest but not 0.
double smallest_step(const std::vector<double>& years) {
  double step = 0.0;
  for (std::size_t i = 1; i < years.size(); ++i) {
    const double d = std::fabs(years[i] - years[i - 1]);
    if (d > 0.0 && (step == 0.0 || d < step)) step = d;
  }
  return step;
}

// The frequency the labels' one form tells, or 0 when they have no one form.
int inferred_frequency(const std::vector<std::string_view>& labels) {
  std::vector<PeriodLabel> own;
  std::vector<double> years;
  bool decimal = false;
  for (std::string_view label : labels) {
    if (const auto year = decimal_year(label)) {
      years.push_back(*year);
      decimal = decimal || label.find('.') != std::string_view::npos;
    } else if (const auto period = parse_period_label(label)) {
      own.push_back(*period);
    } else {
      return 0;
    }
  }
  if (!own.empty() && !years.empty()) return 0;
  if (!years.empty()) return decimal ? frequency_of_step(smallest_step(years)) : 1;
  if (std::any_of(own.begin(), own.end(),
                  [&](const PeriodLabel& p) { return p.frequency != own.front().frequency; })) {
    return 0;
  }
  return own.front().frequency == kDaily ? frequency_of_days(own) : own.front().frequency;
}

}  // namespace

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

std::optional<PeriodLabel> parse_period_label(std::string_view text, int frequency) {
  text = without_blanks(text);
  if (auto date = calendar_date(text)) return at_frequency(date, frequency);
  if (auto q = quarter(text)) return at_frequency(q, frequency);
  const auto year = decimal_year(text);
  if (!year) return std::nullopt;
  if (frequency > 0) return period_of_year(*year, frequency);
  if (text.find('.') != std::string_view::npos) return std::nullopt;
  return PeriodLabel{static_cast<int>(*year), 1, 1, 0};
}

std::string period_label_text(const PeriodLabel& label) {
  char text[32];
  if (label.frequency == kDaily) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", label.year, label.period, label.day);
  } else if (label.frequency == 12) {
    std::snprintf(text, sizeof text, "%04d-%02d", label.year, label.period);
  } else if (label.frequency == 4) {
    std::snprintf(text, sizeof text, "%04dQ%d", label.year, label.period);
  } else if (label.frequency == 1) {
    std::snprintf(text, sizeof text, "%04d", label.year);
  } else {
    const double year = label.year + static_cast<double>(label.period - 1) / label.frequency;
    return std::string(text, std::to_chars(text, text + sizeof text, year).ptr);
  }
  return text;
}

PeriodColumn read_period_column(const std::vector<std::string>& labels, int frequency) {
  std::vector<std::string_view> given;
  for (const std::string& label : labels) {
    if (!without_blanks(label).empty()) given.push_back(without_blanks(label));
  }
  if (given.empty()) return PeriodColumn{};
  PeriodColumn column;
  column.frequency = frequency > 0 ? frequency : inferred_frequency(given);
  if (column.frequency == 0) return PeriodColumn{};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string_view label = without_blanks(labels[i]);
    std::optional<PeriodLabel> period;
    if (!label.empty()) {
      period = parse_period_label(label, column.frequency == kDaily ? 0 : column.frequency);
      if (!period && frequency == 0) return PeriodColumn{};
      if (!period && column.off_frequency < 0) column.off_frequency = static_cast<int>(i);
    }
    column.periods.push_back(period);
  }
  return column;
}

}  // namespace files
