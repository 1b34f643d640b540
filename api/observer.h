// What a caller may watch of a test while it runs.
#pragma once

#include <string_view>

#include "api/sample_result.h"

namespace api {

// Every call comes on the thread that runs the test, in the order of the
// report: its text blocks (lines ended by CR LF), a console pause at its
// place in that text, the progress of each sample's bootstrap, and each
// sample's results once its summary is in the text. Each does nothing
// unless overridden. An exception thrown by one ends the test with it.
class Observer {
 public:
  virtual ~Observer() = default;

  virtual void report_text(std::string_view) {}
  // A continued fraction of a tail probability did not converge: the
  // p-value uses its last estimate. message is the console's line.
  virtual void pause(std::string_view /*message*/) {}
  // Generated sample r of `total` of window `window` (0: the full sample)
  // is about to be drawn, for every r that is a multiple of 1000.
  virtual void progress(int /*window*/, int /*r*/, int /*total*/) {}
  virtual void sample_ended(const SampleResult&) {}
};

}  // namespace api
