// The pauses' warning line.
#include "driver/pause_warning.h"

#include "numeric/incomplete_beta.h"

namespace driver {

// The line is built whatever the count, "0 times" included, so whether to tell it is left to the
// caller.
std::string pause_warning(int pauses) {
  return "quorvantelis: warning: a continued fraction of a tail probability did not converge " +
         std::to_string(pauses) + (pauses == 1 ? " time" : " times") + " (the console shows \"" +
         numeric::kNoConvergence + "\" there); the p-value printed uses its last estimate";
}

}  // namespace driver
