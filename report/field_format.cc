// Field conversions of the record writer.
#include "report/field_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "report/chars_text.h"

namespace report {
namespace {

void append_overflow(std::string& out, int width) {
  out.append(static_cast<std::size_t>(width), '*');
}

// The one place where a field is padded or overflows.
void append_padded(std::string& out, int width, std::string_view text) {
  if (static_cast<int>(text.size()) > width) {
    append_overflow(out, width);
    return;
  }
  out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out.append(text);
}

// The one place for NaN and the infinities, shared by Fw.d and Ew.d.
template <class Real>
void append_nonfinite(std::string& out, int width, Real value) {
  if (std::isnan(value)) {
    append_padded(out, width, "NaN");
  } else if (value > 0) {
    append_padded(out, width, width >= 8 ? "Infinity" : "Inf");
  } else {
    append_padded(out, width, width >= 9 ? "-Infinity" : "-Inf");
  }
}

// Writes sign and unsigned digits; a leading "0." loses its zero when only
// that makes the field fit, and a digit follows the point: a field never
// shows no digit at all.
void append_signed(std::string& out, int width, bool negative, std::string_view digits) {
  std::string text;
  if (negative) text.push_back('-');
  text.append(digits);
  if (static_cast<int>(text.size()) > width && digits.size() >= 3 && digits[0] == '0' &&
      digits[1] == '.') {
    text.erase(negative ? 1 : 0, 1);
  }
  append_padded(out, width, text);
}

// A field narrower than the shortest text any value can have overflows before
// any conversion, which keeps the conversion buffers below within the field's
// width however many decimals it asks for.
bool never_fits(int width, std::size_t shortest) {
  return shortest > static_cast<std::size_t>(width);
}

bool all_zero_digits(std::string_view digits) {
  return digits.find_first_not_of("0.") == std::string_view::npos;
}

template <class Real>
void fixed(std::string& out, int width, int decimals, Real value) {
  if (!std::isfinite(value)) {
    append_nonfinite(out, width, value);
    return;
  }
  if (never_fits(width, static_cast<std::size_t>(decimals) + 1)) {
    append_overflow(out, width);
    return;
  }
  std::string digits = chars_text(std::fabs(value), std::chars_format::fixed, decimals);
  if (decimals == 0) digits.push_back('.');
  // A value that rounds to zero shows no minus sign, negative zero included.
  bool negative = std::signbit(value) && !all_zero_digits(digits);
  append_signed(out, width, negative, digits);
}

template <class Real>
void exponent(std::string& out, int width, int decimals, Real value) {
  if (!std::isfinite(value)) {
    append_nonfinite(out, width, value);
    return;
  }
  // ".", the digits and the four characters of the exponent.
  if (never_fits(width, static_cast<std::size_t>(decimals) + 5)) {
    append_overflow(out, width);
    return;
  }
  std::string mantissa(static_cast<std::size_t>(decimals), '0');
  int power = 0;
  if (value != 0) {
    std::string text = chars_text(std::fabs(value), std::chars_format::scientific, decimals - 1);
    std::size_t e = text.find('e');
    mantissa.clear();
    for (char c : text.substr(0, e)) {
      if (c != '.') mantissa.push_back(c);
    }
    power = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  }
  std::string digits = "0." + mantissa;
  int magnitude = std::abs(power);
  if (magnitude <= 99) digits.push_back('E');
  digits.push_back(power < 0 ? '-' : '+');
  if (magnitude > 99) digits.push_back(static_cast<char>('0' + magnitude / 100));
  digits.push_back(static_cast<char>('0' + magnitude / 10 % 10));
  digits.push_back(static_cast<char>('0' + magnitude % 10));
  append_signed(out, width, value < 0, digits);
}

}  // namespace

void append_integer(std::string& out, int width, std::int32_t value) {
  append_padded(out, width, chars_text(value));
}

void append_fixed(std::string& out, int width, int decimals, float value) {
  fixed(out, width, decimals, value);
}
void append_fixed(std::string& out, int width, int decimals, double value) {
  fixed(out, width, decimals, value);
}
void append_exponent(std::string& out, int width, int decimals, float value) {
  exponent(out, width, decimals, value);
}
void append_exponent(std::string& out, int width, int decimals, double value) {
  exponent(out, width, decimals, value);
}

void append_character(std::string& out, int width, std::string_view value) {
  std::size_t w = width == 0 ? value.size() : static_cast<std::size_t>(width);
  if (value.size() >= w) {
    out.append(value.substr(0, w));
  } else {
    out.append(w - value.size(), ' ');
    out.append(value);
  }
}

}  // namespace report
