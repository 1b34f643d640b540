// Field properties for the layout fuzzer.
#include "tests/fuzz/field_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "report/field_format.h"

namespace fuzz {
namespace {

using report::LayoutItem;
constexpr auto npos = std::string_view::npos;

// Aborting makes libFuzzer keep the input as a failing case. Since this never returns, the checks
// below go straight on after a call, for instance using `point` once npos is ruled out.
[[noreturn]] void fail(const LayoutItem& field, std::string_view text, const char* what) {
  // The view need not end in a null byte, so its length goes along as the precision of %.*s.
  std::fprintf(stderr, "field width %d decimals %d wrote \"%.*s\": %s\n", field.width, field.decimals,
               static_cast<int>(text.size()), text.data(), what);
  std::abort();
}

// An empty field (width 0) counts as overflowed: nothing fits in it.
bool all_stars(std::string_view text) { return text.find_first_not_of('*') == npos; }

// Only leading blanks go, because fields are right-justified. A trailing blank stays and makes the
// later comparison fail. The result points into `text`.
std::string_view without_blanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == npos ? std::string_view() : text.substr(first);
}

// Measures with a null buffer first, then writes. The second call's size includes the terminating
// null, which lands on the string's own.
std::string printf_text(const char* format, int precision, double value) {
  int size = std::snprintf(nullptr, 0, format, precision, value);
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, precision, value);
  return text;
}

// The whole of `text` as a number; NaN when it is not one.
double read_number(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // strtod turns an empty text into 0 with `end` on the null byte, hence the separate test. The
  // NaN equals nothing, so check_same_number rejects unreadable text.
  return text.empty() || *end != '\0' ? std::nan("") : value;
}

// Asterisks exactly when the shortest text of the value is wider than the field.
bool check_overflow(const LayoutItem& field, std::string_view text, std::size_t shortest) {
  bool fits = shortest <= static_cast<std::size_t>(field.width);
  // Equality catches both faults: asterisks although the value fits, and other text although it
  // does not. The result tells the caller whether there are digits left to check.
  if (all_stars(text) == fits) {
    fail(field, text, fits ? "asterisks for a value that fits" : "no asterisks for a value too wide");
  }
  return fits;
}

void check_same_number(const LayoutItem& field, std::string_view text, double written,
                       double expected) {
  // Written as a negated equality so that a NaN fails too. The signs are compared apart because
  // -0.0 == 0.0.
  if (!(written == expected) || std::signbit(written) != std::signbit(expected)) {
    fail(field, text, "reads back as another value");
  }
}

// The zero before the point goes only when the field is too narrow for it.
void check_leading_zero(const LayoutItem& field, std::string_view text, std::string_view shown) {
  // ".25" in a field of 3 passes, but in a field of 5 it fails, since "0.25" had room.
  bool dropped = shown.starts_with(".") || shown.starts_with("-.");
  if (dropped && shown.size() < static_cast<std::size_t>(field.width)) {
    fail(field, text, "leading zero dropped where it fits");
  }
}

void check_nonfinite(const LayoutItem& field, std::string_view text, double value) {
  std::string_view shown = without_blanks(text);
  // Asterisks are accepted here at any width, unlike for finite values.
  if (all_stars(text)) return;
  bool named = std::isnan(value) ? shown == "NaN"
               : value > 0       ? shown == "Inf" || shown == "Infinity"
                                 : shown == "-Inf" || shown == "-Infinity";
  if (!named) fail(field, text, "wrong name of a non-finite value");
}

// Fw.d: d decimals after the point, the optional leading zero (which stays
// when no decimal follows), no minus sign on a value that rounds to zero.
void check_fixed(const LayoutItem& field, std::string_view text, double value) {
  // The magnitude is formatted without its sign, which is settled after rounding. With 2 decimals,
  // -0.004 gives "0.00", so no minus and a shortest text of 3 (".00"); -0.25 gives "0.25" and a
  // shortest of 4 ("-.25").
  std::string magnitude = printf_text("%.*f", field.decimals, std::fabs(value));
  // printf writes no point at precision 0, but the field does: 12 becomes "12.".
  if (field.decimals == 0) magnitude.push_back('.');
  bool negative = std::signbit(value) && magnitude.find_first_not_of("0.") != npos;
  bool zero_optional = magnitude.starts_with("0.") && field.decimals > 0;
  std::size_t shortest = magnitude.size() + (negative ? 1 : 0) - (zero_optional ? 1 : 0);
  if (!check_overflow(field, text, shortest)) return;
  std::string shown(without_blanks(text));
  check_leading_zero(field, text, shown);
  std::size_t point = shown.find('.');
  if (point == npos || shown.size() - point - 1 != static_cast<std::size_t>(field.decimals)) {
    fail(field, text, "wrong number of decimals");
  }
  // The expected number is the rounded decimal text read back, not `value` itself, so both sides
  // lose the same digits.
  double expected = read_number(magnitude);
  check_same_number(field, text, read_number(shown), negative ? -expected : expected);
}

bool all_digits(std::string_view text) { return text.find_first_not_of("0123456789") == npos; }

// E+dd or E-dd up to 99, +ddd or -ddd past it.
bool is_exponent(std::string_view part) {
  if (part.size() != 4) return false;
  if (part[0] == 'E') return (part[1] == '+' || part[1] == '-') && all_digits(part.substr(2));
  // A three-digit exponent may not start with 0: "+100" passes, "+099" does not.
  return (part[0] == '+' || part[0] == '-') && part[1] != '0' && all_digits(part.substr(1));
}

// Ew.d: [-][0].d digits, the first non-zero, then E+dd, or +ddd past 99.
void check_exponent(const LayoutItem& field, std::string_view text, double value) {
  bool negative = value < 0;
  std::size_t decimals = static_cast<std::size_t>(field.decimals);
  // Sign, point, digits and four exponent characters, without the optional zero: -12345 with 3
  // decimals needs 1 + 1 + 3 + 4 = 9, as in "-.123E+05".
  if (!check_overflow(field, text, (negative ? 1 : 0) + 1 + decimals + 4)) return;
  std::string shown(without_blanks(text));
  check_leading_zero(field, text, shown);
  std::size_t point = shown.find('.');
  // The search starts at the point so that a leading minus is not taken for the exponent's sign.
  std::size_t mark = shown.find_first_of("E+-", point == npos ? 0 : point);
  if (point == npos || mark == npos || mark - point - 1 != decimals) {
    fail(field, text, "wrong number of digits");
  }
  if (value != 0 && shown[point + 1] == '0') fail(field, text, "mantissa not normalised");
  if (!is_exponent(std::string_view(shown).substr(mark))) fail(field, text, "malformed exponent");
  // strtod stops at a bare sign, so "0.123+100" is read as "0.123E+100".
  if (shown[mark] != 'E') shown.insert(mark, 1, 'E');
  // %e puts one digit before the point, so one decimal fewer gives the same count of significant
  // digits: 12345 with 3 decimals is "1.23e+04" here and 0.123E+05 in the field.
  double expected =
      value == 0 ? 0.0 : read_number(printf_text("%.*e", field.decimals - 1, std::fabs(value)));
  check_same_number(field, text, read_number(shown), negative ? -expected : expected);
}

// The value reaches the writer in its own type. Widening a float to double afterwards is exact, so
// the checks see the same number.
template <class Real>
void check_real(const LayoutItem& field, Real stored) {
  std::string text;
  if (field.kind == LayoutItem::Kind::Fixed) {
    report::append_fixed(text, field.width, field.decimals, stored);
  } else {
    report::append_exponent(text, field.width, field.decimals, stored);
  }
  if (text.size() != static_cast<std::size_t>(field.width)) fail(field, text, "not the field's width");
  double value = static_cast<double>(stored);
  if (!std::isfinite(value)) {
    check_nonfinite(field, text, value);
  } else if (field.kind == LayoutItem::Kind::Fixed) {
    check_fixed(field, text, value);
  } else {
    check_exponent(field, text, value);
  }
}

void check_integer(const LayoutItem& field, std::int32_t value) {
  std::string text;
  report::append_integer(text, field.width, value);
  if (text.size() != static_cast<std::size_t>(field.width)) fail(field, text, "not the field's width");
  std::string digits = std::to_string(value);
  // The digits are compared only when they fit: -12 needs 3 columns, so a field of 2 must hold
  // "**" and the comparison is skipped.
  if (check_overflow(field, text, digits.size()) && without_blanks(text) != digits) {
    fail(field, text, "reads back as another value");
  }
}

// Aw: the value cut to w characters, or blanks in front of it; a bare A
// writes the value as it is.
void check_character(const LayoutItem& field, std::string_view value) {
  std::string text;
  report::append_character(text, field.width, value);
  std::size_t width = field.width == 0 ? value.size() : static_cast<std::size_t>(field.width);
  // "abcdef" in 4 columns must give "abcd", while "ab" must end the field. With width 0 the
  // value's own length counts, so the text must be the whole value.
  bool cut = value.size() >= width;
  if (text.size() != width || (cut ? !value.starts_with(text) : !text.ends_with(value))) {
    fail(field, text, "not the value in the field's width");
  }
}

}  // namespace

// The layout fuzzer pairs fields with values regardless of type, so a pair that does not suit is
// passed over silently. Kinds other than Integer and Character are taken as real fields, and
// check_real treats those that are not Fixed as exponent fields.
void check_field(const LayoutItem& field, const report::Value& value) {
  if (field.kind == LayoutItem::Kind::Integer) {
    if (const auto* v = std::get_if<std::int32_t>(&value)) check_integer(field, *v);
  } else if (field.kind == LayoutItem::Kind::Character) {
    if (const auto* v = std::get_if<std::string_view>(&value)) check_character(field, *v);
  } else if (const auto* f = std::get_if<float>(&value)) {
    check_real(field, *f);
  } else if (const auto* d = std::get_if<double>(&value)) {
    check_real(field, *d);
  }
}

}  // namespace fuzz
