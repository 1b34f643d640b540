// The logarithm, exponential and log-gamma function of each precision, with
// results that do not depend on which of the C library's builds serves them.
#pragma once

#include <cmath>

#include "numeric/real_type.h"

namespace numeric {

// Single precision keeps the library's own routines, whose results the
// program's have always been. In double, the library picks among builds of
// log, exp and lgamma by the CPU's features (FMA, AVX2), and their last bits
// differ; its extended-precision routines have one build for every x86-64
// CPU, and their results rounded to double are the same on every machine.
inline float real_log(float x) { return std::log(x); }
inline double real_log(double x) {
  return static_cast<double>(std::log(static_cast<long double>(x)));
}

inline float real_exp(float x) { return std::exp(x); }
inline double real_exp(double x) {
  return static_cast<double>(std::exp(static_cast<long double>(x)));
}

// lgammal_r rather than std::lgamma, which stores the sign in the global
// signgam: a write from every thread at once even where the sign is 1.
inline double real_log_gamma(double x) {
  int sign = 0;
  return static_cast<double>(::lgammal_r(static_cast<long double>(x), &sign));
}

}  // namespace numeric
