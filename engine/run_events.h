// What a run of samples tells its caller, in the order a report shows it.
#pragma once

#include <string_view>

#include "engine/regression_design.h"

namespace engine {

// Called on the thread that runs the samples, never on a worker, in sample
// order: the report's text as it is due (lines ended by CR LF), the console
// pauses at their places in it, the progress of the bootstrap, and each
// sample's beginning and end. Nothing of a run is written anywhere else, so
// a caller may keep the text, write it to files or drop it.
class RunEvents {
 public:
  // begin comes before the sample's own printout, end once its p-values are
  // known; index counts the samples of the run from 0.
  virtual void begin(int index) = 0;
  virtual void end(int index, const SplitTestResult& result) = 0;
  virtual void report_text(std::string_view text) = 0;
  // A numerical routine did not reach its tolerance; message is a line for
  // the console, due after the report text given so far.
  virtual void pause(std::string_view message) = 0;
  // Generated sample r of `total` of the sample being reported is about to
  // be drawn, for each r that is a multiple of 1000.
  virtual void progress(int r, int total) = 0;

 protected:
  ~RunEvents() = default;
};

}  // namespace engine
