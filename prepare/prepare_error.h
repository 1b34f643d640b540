// The error that ends a preparation: a one-line reason, exit status 2.
#pragma once

#include <stdexcept>

namespace prepare {

// A mistake in the command or a series that cannot be prepared as asked; the
// message names the option, or the file, line and column.
class PrepareError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace prepare
