// Replaying a sample's printout in sample order.
#include "engine/sample_output.h"

#include <string_view>

#include "report/pause.h"

namespace engine {

void SampleOutput::pause(const char* message) { pauses_.push_back({text_.size(), message}); }

void SampleOutput::replay(report::RecordWriter& report) {
  std::string_view all = text_;
  std::size_t written = 0;
  for (const Pause& p : pauses_) {
    report.write_text(all.substr(written, p.offset - written));
    written = p.offset;
    report::pause(p.message);
  }
  report.write_text(all.substr(written));
  text_.clear();
  pauses_.clear();
}

}  // namespace engine
