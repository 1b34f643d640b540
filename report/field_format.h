// Conversion of one value into one fixed-width field (Iw, Fw.d, Ew.d, Aw).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace report {

// Each routine appends exactly `width` characters to `out`: the value right
// aligned, or `width` asterisks when it does not fit. Reals are converted from
// the exact binary value of the stored float or double, correctly rounded.
// Ew.d needs at least one decimal (the layout parser rejects Ew.0).
void append_integer(std::string& out, int width, std::int32_t value);
void append_fixed(std::string& out, int width, int decimals, float value);
void append_fixed(std::string& out, int width, int decimals, double value);
void append_exponent(std::string& out, int width, int decimals, float value);
void append_exponent(std::string& out, int width, int decimals, double value);
// A width of 0 writes the text at its own length (a bare A).
void append_character(std::string& out, int width, std::string_view value);

}  // namespace report
