// The checking build's tally of certified comparisons, for a file the
// environment names.
#pragma once

namespace driver {

// In the checking build, with QUORVANTELIS_COMPARISON_TALLY naming a file:
// writes one line "split|order|mean|usual CHECKED DECIDED" per kind of statistic
// to it. Nothing otherwise.
void write_comparison_tally();

}  // namespace driver
