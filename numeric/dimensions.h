// Capacities of the program's arrays and the layout of its observation arrays.
#pragma once

#include <cstddef>

namespace numeric {

// Observations (periods) a sample may hold.
inline constexpr int kMaxObservations = 4000;
// Regressor columns of a design (at most 39 are used).
inline constexpr int kMaxColumns = 40;
// Split points a sample may have.
inline constexpr int kMaxSplits = 4000;
// Slots in front of observation 1 of a dependent series, for the pre-sample
// values of generated samples.
inline constexpr int kPreSampleSlots = 101;

// Regressor matrices are column-major with a fixed leading dimension: element
// (t, j), t and j counted from 1, is x[(j - 1) * kLeadingDimension + (t - 1)].
// A pointer to row t + 1 of column 1 (x + t) therefore views the rows after t
// as a matrix of the same layout, which is how a sample's second part is
// handed to a fit without copying.
inline constexpr std::ptrdiff_t kLeadingDimension = kMaxObservations;

}  // namespace numeric
