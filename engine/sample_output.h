// The report text and console pauses of one sample, made ahead and written later in sample order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/fitted_models.h"
#include "engine/run_events.h"
#include "report/record_writer.h"

namespace engine {

// The printout of a sample is formed in memory while other samples are still
// being tested; the coordinator writes it to the report in sample order and
// holds each console pause (a continued fraction that did not converge) at
// its place, so the console shows exactly what a run of one sample at a time
// shows.
class SampleOutput {
 public:
  SampleOutput() : writer_(report::RecordWriter::memory(text_)) {}
  SampleOutput(const SampleOutput&) = delete;
  SampleOutput& operator=(const SampleOutput&) = delete;

  report::RecordWriter& report() { return writer_; }
  // A console pause with `message` after the text written so far.
  void pause(const char* message);
  const std::string& text() const { return text_; }
  // The printed models' numbers, which the printout fills as it writes them.
  SampleModels& models() { return models_; }
  std::size_t pauses() const { return pauses_.size(); }

  // Tells the text to `events`, with each pause at its place, and empties
  // this output for the next sample.
  void replay(RunEvents& events);

 private:
  struct Pause {
    std::size_t offset;
    const char* message;
  };

  std::string text_;
  report::RecordWriter writer_;
  std::vector<Pause> pauses_;
  SampleModels models_;
};

}  // namespace engine
