// A run's events written as the program writes them, for the engine's tests.
#pragma once

#include <string_view>

#include "engine/run_events.h"
#include "report/record_writer.h"

namespace engine {

// The report text to `report`; each pause's line and each progress line to
// `console`. The samples' beginnings and ends are the deriving test's.
class WrittenEvents : public RunEvents {
 public:
  WrittenEvents(report::RecordWriter& report, report::RecordWriter& console)
      : report_(report), console_(console) {}

  void begin(int) override {}
  void end(int, const SplitTestResult&) override {}
  void report_text(std::string_view text) override { report_.write_text(text); }
  void pause(std::string_view message) override {
    console_.write(report::Layout("A"), {report::Value(message)});
  }
  void progress(int r, int total) override {
    static const report::Layout kProgress(R"(" working on simulation ", I5, " out of ", I5)");
    console_.write(kProgress, {r, total});
  }

 protected:
  report::RecordWriter& report_;
  report::RecordWriter& console_;
};

}  // namespace engine
