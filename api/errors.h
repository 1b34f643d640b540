// The one error a test reports: a design or options it cannot run.
#pragma once

#include <stdexcept>

namespace api {

class TestError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace api
