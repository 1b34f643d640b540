// A blocking call that a signal cut short.
#pragma once

#include <stdexcept>

namespace report {

// A read, write or open that a signal interrupted (EINTR): waiting on a
// FIFO, a pipe or a terminal when the process was asked to stop. It is the
// stop, not a fault of the file, and the run ends as the signal asks.
class Interrupted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace report
