// A sample's printout held in memory: its text laid out as the report's, its pauses replayed in place.
#include "engine/sample_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/written_events.h"

namespace engine {
namespace {

TEST(SampleOutputTest, ReplaysTheTextWithEachPauseWhereItWasMarked) {
  SampleOutput output;
  output.pause("before anything");
  output.report().write(report::Layout(R"("first", /, "second")"), {});
  output.pause("after two lines");
  output.pause("and again");
  output.report().write(report::Layout(R"("F = ", F6.2)"), {1.5f});
  EXPECT_EQ(output.text(), "first\r\nsecond\r\nF =   1.50\r\n");
  EXPECT_EQ(output.pauses(), 3u);

  // The report and the console in one stream show the order.
  report::RecordWriter console = report::RecordWriter::console();
  WrittenEvents events(console, console);
  testing::internal::CaptureStdout();
  output.replay(events);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "before anything\n"
            "first\r\nsecond\r\n"
            "after two lines\n"
            "and again\n"
            "F =   1.50\r\n");

  // Replaying empties it for the next sample.
  EXPECT_EQ(output.text(), "");
  EXPECT_EQ(output.pauses(), 0u);
  output.report().write(report::Layout(R"("next")"), {});
  testing::internal::CaptureStdout();
  output.replay(events);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "next\r\n");
}

}  // namespace
}  // namespace engine
