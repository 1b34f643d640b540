// FIFOs and devices in place of the run's files: inputs read once as they
// come, outputs that cannot be read back refused at once, and a stop while
// the run waits on a FIFO ending the run as a stop does.
#include <gtest/gtest.h>

#include <string>

#include "run_support.h"

namespace {

using namespace run_support;

// A run that would wait for ever shows as status 137.
const std::string kProgram = "timeout -s KILL 60 \"$Q\" --threads 2 </dev/null >stdout 2>stderr";
const Params kWindows{.n = 60, .numsim = 60, .lengthwindow = 40};

struct RefusedOutput {
  const char* label;
  const char* setup;
  const char* file;
};

void PrintTo(const RefusedOutput& c, std::ostream* os) { *os << c.label; }

// A reader is there when the shell holds the FIFO open for reading and
// writing (which never waits on Linux), so that no reader is left waiting.
class FifoOutput : public testing::TestWithParam<RefusedOutput> {};

TEST_P(FifoOutput, IsRefusedAtOnceWithStatus3) {
  const RefusedOutput& c = GetParam();
  RunFolder folder(kWindows);
  const Outcome o = folder.run_shell(std::string(c.setup) + " && " + kProgram);
  EXPECT_EQ(o.status, 3) << o.err;
  EXPECT_EQ(o.err, "quorvantelis: " + std::string(c.file) +
                       ": cannot be written: a FIFO or a socket, not a file; the outputs must be "
                       "files, which --resume reads back\n");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FifoOutput,
    testing::Values(
        RefusedOutput{"report_without_a_reader", "mkfifo quorvantelis.out", "quorvantelis.out"},
        RefusedOutput{"report_with_a_reader", "mkfifo quorvantelis.out && exec 3<>quorvantelis.out",
                      "quorvantelis.out"},
        RefusedOutput{"window_file_without_a_reader", "mkfifo quorvantelis_window_pvalues.csv",
                      "quorvantelis_window_pvalues.csv"},
        RefusedOutput{"results_with_a_reader",
                      "mkfifo quorvantelis_results.csv && exec 3<>quorvantelis_results.csv",
                      "quorvantelis_results.csv"}),
    [](const testing::TestParamInfo<RefusedOutput>& param) { return param.param.label; });

// Each input is opened once and read once, as a FIFO can be: the outputs
// are those of the same run on files.
TEST(FifoInput, IsReadOnceAsItComes) {
  RunFolder reference(kWindows);
  const Outcome expected = reference.run();
  ASSERT_EQ(expected.status, 0) << expected.err;
  RunFolder folder(kWindows);
  const Outcome o = folder.run_shell(
      "mv quorvantelis.inp p && mv quorvantelis_data.csv d && "
      "mkfifo quorvantelis.inp quorvantelis_data.csv && "
      "{ timeout 60 sh -c 'cat p >quorvantelis.inp' 2>/dev/null & "
      "timeout 60 sh -c 'cat d >quorvantelis_data.csv' 2>/dev/null & } && " + kProgram);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(mask_clock(o.report), mask_clock(expected.report));
  EXPECT_EQ(o.window, expected.window);
  EXPECT_EQ(o.results, expected.results);
}

// Waiting for a writer that never comes, the run is stopped as at any other
// moment: status 128 + 15 and the stop's line.
TEST(FifoInput, StopWhileWaitingEndsAsAStop) {
  RunFolder folder(kWindows);
  const Outcome o = folder.run_shell(
      "rm quorvantelis_data.csv && mkfifo quorvantelis_data.csv && "
      "{ \"$Q\" --threads 2 </dev/null >stdout 2>stderr & P=$!; "
      "for i in $(seq 500); do grep -qs wait_for_partner /proc/$P/wchan && break; sleep 0.02; done; "
      "kill -TERM $P; wait $P; echo $? >status; }");
  EXPECT_EQ(o.status, 143) << o.err;
  EXPECT_EQ(o.err,
            "quorvantelis: stopped by SIGTERM before the full sample's test was finished; "
            "nothing to resume\n");
}

// A device is written as a stream: /dev/null takes the window file away.
TEST(DeviceOutput, DevNullTakesTheWindowFile) {
  RunFolder reference(kWindows);
  const Outcome expected = reference.run();
  RunFolder folder(kWindows);
  const Outcome o = folder.run_shell("ln -s /dev/null quorvantelis_window_pvalues.csv && " + kProgram);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(mask_clock(o.report), mask_clock(expected.report));
}

// A FIFO planted in place of the checkpoint or of an output of a stopped
// run: the resume is refused at once and touches nothing.
TEST(FifoOnResume, IsRefusedAtOnce) {
  for (const char* name : {"quorvantelis.checkpoint", "quorvantelis.out"}) {
    SCOPED_TRACE(name);
    RunFolder folder(kLong);
    const Outcome stopped = stop_after_some_windows(folder);
    const std::string planted = std::string("rm ") + name + " && mkfifo " + name + " && ";
    const Outcome o = folder.run_shell(planted + "timeout -s KILL 60 \"$Q\" --resume </dev/null "
                                                 ">stdout 2>stderr");
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_TRUE(o.err.starts_with(std::string("quorvantelis: ") + name + ": ")) << o.err;
    EXPECT_NE(o.err.find("a FIFO or a socket, not a file"), std::string::npos) << o.err;
    EXPECT_EQ(o.window, stopped.window);
    EXPECT_EQ(o.results, stopped.results);
  }
}

}  // namespace
