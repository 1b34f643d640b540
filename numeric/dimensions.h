// Capacities of the program's arrays.
#pragma once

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

}  // namespace numeric
