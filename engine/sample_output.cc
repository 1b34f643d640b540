// Replaying a sample's printout in sample order.
#include "engine/sample_output.h"

#include <string_view>

namespace engine {

// Only the pointer is kept, so the message must stay valid until replay.
void SampleOutput::pause(const char* message) { pauses_.push_back({text_.size(), message}); }

void SampleOutput::replay(RunEvents& events) {
  std::string_view all = text_;
  std::size_t written = 0;
  for (const Pause& p : pauses_) {
    // With 100 characters and two pauses at offset 40, this passes on 40 characters, then none;
    // the call after the loop sends the last 60.
    events.report_text(all.substr(written, p.offset - written));
    written = p.offset;
    events.pause(p.message);
  }
  events.report_text(all.substr(written));
  text_.clear();
  pauses_.clear();
}

}  // namespace engine
