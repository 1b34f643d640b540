// The warning that tells of the console pauses a run met.
#pragma once

#include <string>

namespace driver {

// The line for standard error after a run whose tail probabilities met
// `pauses` continued fractions that did not converge.
std::string pause_warning(int pauses);

}  // namespace driver
