// Whole runs whose outputs, console or input fail, or that are stopped and
// resumed: every failure is told, and what was finished is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/results_table.h"
#include "run_support.h"

namespace {

using namespace run_support;

// One stderr line starting "quorvantelis: " and holding `part`.
void expect_one_line_with(const std::string& err, const std::string& part) {
  EXPECT_TRUE(err.starts_with("quorvantelis: ")) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_NE(err.find(part), std::string::npos) << "'" << part << "' not in " << err;
}

// A run with rolling windows that has console lines to lose.
const Params kWindows{.n = 60, .numsim = 60, .lengthwindow = 40};

struct OutputCase {
  std::string label;
  std::string shell;  // $Q runs the program; stdout and stderr go to files of those names
  Params params;
  std::string message;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.label; }

class OutputFailure : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputFailure, EndsWithStatus3AndTheFileAndReason) {
  const OutputCase& c = GetParam();
  RunFolder folder(c.params);
  const Outcome o = folder.run_shell(c.shell);
  EXPECT_EQ(o.status, 3) << o.err;
  expect_one_line_with(o.err, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputFailure,
    testing::Values(
        OutputCase{"window_file_on_a_full_disk",
                   "ln -s /dev/full quorvantelis_window_pvalues.csv && \"$Q\" </dev/null >stdout 2>stderr",
                   Params{.lengthwindow = 40},
                   "quorvantelis_window_pvalues.csv: cannot be written: No space left on device"},
        OutputCase{"report_on_a_full_disk_and_a_stop",
                   "ln -s /dev/full quorvantelis.out && \"$Q\" </dev/null >stdout 2>stderr",
                   Params{.iwild = 2}, "quorvantelis.out: cannot be written: No space left on device"},
        OutputCase{"report_beyond_the_file_size_limit",
                   "(trap '' XFSZ; ulimit -f 94; exec \"$Q\" </dev/null >stdout 2>stderr)",
                   kWindows, "quorvantelis.out: cannot be written: File too large"},
        OutputCase{"window_file_a_folder",
                   "mkdir quorvantelis_window_pvalues.csv && \"$Q\" </dev/null >stdout 2>stderr",
                   kWindows, "quorvantelis_window_pvalues.csv: cannot be written: Is a directory"}),
    [](const testing::TestParamInfo<OutputCase>& info) { return info.param.label; });

// Found before any computation: the report holds nothing yet.
TEST(OutputFailure, WindowFileThatCannotBeWrittenIsFoundBeforeAnyTest) {
  RunFolder folder(kWindows);
  const Outcome o = folder.run_shell("mkdir quorvantelis_window_pvalues.csv && \"$Q\" </dev/null >stdout 2>stderr");
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.report, "");
  EXPECT_EQ(o.out, "");
}

// The console is for progress only: whatever becomes of it (or of standard
// input), the report and the window file are those of a run with a console,
// and the run finishes.
TEST(Console, LostConsoleNeverTouchesTheReport) {
  RunFolder reference(kWindows);
  const Outcome expected = reference.run();
  ASSERT_EQ(expected.status, 0) << expected.err;
  ASSERT_NE(expected.out, "");
  const char* const shells[] = {
      "\"$Q\" </dev/null >/dev/full 2>stderr",
      "{ \"$Q\" </dev/null 2>stderr; echo $? >status; } | head -n 1 >stdout",
      "\"$Q\" </dev/null >&- 2>stderr",
      "\"$Q\" <&- >stdout 2>stderr",
  };
  for (const char* shell : shells) {
    SCOPED_TRACE(shell);
    RunFolder folder(kWindows);
    const Outcome o = folder.run_shell(shell);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(mask_clock(o.report), mask_clock(expected.report));
    EXPECT_EQ(o.window, expected.window);
  }
}

// A constant dependent variable makes every F 0/0, whose continued fraction
// never converges; with standard input an idle pipe nobody will ever answer.
TEST(Console, PauseGoesOnWhenStandardInputIsNotATerminal) {
  std::string data = "y,ylag1,const,x\n";
  for (int t = 1; t <= 30; ++t) data += "1,1,1," + std::to_string(t % 7) + "\n";
  RunFolder folder(Params{.n = 30, .numsim = 5, .lengthwindow = 99}, data);
  const Outcome o = folder.run_shell(
      "mkfifo idle; sleep 60 >idle & S=$!; timeout 30 \"$Q\" <idle >stdout 2>stderr; "
      "echo $? >status; kill $S");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("A or B too big, or ITMAX too small\n"), std::string::npos) << o.out;
  EXPECT_NE(o.err.find("quorvantelis: warning: a continued fraction of a tail probability did "
                       "not converge "),
            std::string::npos)
      << o.err;
}

TEST(Files, FinishedFullSampleOnlyRunRemovesAStaleWindowFile) {
  RunFolder folder(Params{.lengthwindow = 999});
  folder.write("quorvantelis_window_pvalues.csv", "an earlier run's\r\n");
  const Outcome o = folder.run();
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.window, kMissing);
}

// A run its inputs stop leaves no window file or results table of an
// earlier run beside its report, to be read or drawn as its own: only the
// full sample's results, when it got that far.
TEST(Files, FailedRunRemovesTheEarlierRunsOutputs) {
  struct Case {
    Params p;
    std::string data;
    int status;
    bool full_sample_results;
  };
  const Case fails[] = {{Params{.iwild = 2}, default_data(), 1, false},
                        {Params{}, "not a data file\n", 2, false},
                        {Params{.lengthwindow = 0}, default_data(), 1, true}};
  for (const Case& c : fails) {
    RunFolder folder(c.p, c.data);
    folder.write("quorvantelis_window_pvalues.csv", "an earlier run's\r\n");
    folder.write("quorvantelis_results.csv", "an earlier run's\n");
    const Outcome o = folder.run();
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.window, kMissing);
    if (c.full_sample_results) {
      EXPECT_TRUE(o.results.starts_with(files::kResultsHeader)) << o.results;
      EXPECT_EQ(o.results.find("an earlier run's"), std::string::npos);
    } else {
      EXPECT_EQ(o.results, kMissing);
    }
  }
}

struct StopCase {
  std::string label;
  std::string stop;  // a shell command that stops the run, $P its process
  int status;
  std::string message;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

class StopAndResume : public testing::TestWithParam<StopCase> {};

// The stopped run keeps what it finished, and --resume ends with the files
// of a run that was never stopped, the clock lines aside.
TEST_P(StopAndResume, EndsWithTheFilesOfAnUninterruptedRun) {
  const StopCase& c = GetParam();
  RunFolder reference(kLong);
  const Outcome expected = reference.run("--threads 2");
  ASSERT_EQ(expected.status, 0) << expected.err;

  RunFolder folder(kLong);
  const Outcome stopped = folder.run_shell(
      "\"$Q\" --threads 2 </dev/null >stdout 2>stderr & P=$!; "
      "while kill -0 $P 2>/dev/null && ! grep -qs '^windows [3-9]' quorvantelis.checkpoint; "
      "do sleep 0.02; done; " +
      c.stop + "; wait $P; echo $? >status");
  EXPECT_EQ(stopped.status, c.status) << stopped.err;
  if (!c.message.empty()) expect_one_line_with(stopped.err, c.message);
  // The report may end inside a line when the process was killed.
  EXPECT_EQ(stopped.report.find("Run Ended at"), std::string::npos);
  // Every finished window is in the window file and the results table.
  EXPECT_TRUE(expected.window.starts_with(stopped.window));
  EXPECT_TRUE(expected.results.starts_with(stopped.results));
  EXPECT_GE(std::count(stopped.window.begin(), stopped.window.end(), '\n'), 4);
  EXPECT_LT(stopped.window.size(), expected.window.size());

  std::filesystem::remove(folder / "status");
  const Outcome resumed = folder.run("--resume --threads 3");
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.err, "");
  EXPECT_EQ(mask_clock(resumed.report), mask_clock(expected.report));
  EXPECT_EQ(resumed.window, expected.window);
  EXPECT_EQ(resumed.results, expected.results);
  EXPECT_FALSE(std::filesystem::exists(folder / "quorvantelis.checkpoint"));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopAndResume,
    testing::Values(
        StopCase{"sigterm", "kill -TERM $P", 143, "stopped by SIGTERM in window "},
        StopCase{"sigint", "kill -INT $P", 130, "quorvantelis --resume goes on from there"},
        StopCase{"sigkill", "kill -KILL $P", 137, ""}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.label; });

// Runs kWindows in `folder` (which holds its inputs) with a file size limit
// that stops it after some windows (exit 3); returns the outcome of the same
// run without a limit.
Outcome run_into_a_full_disk(const RunFolder& folder) {
  RunFolder reference(kWindows);
  const Outcome expected = reference.run();
  EXPECT_EQ(expected.status, 0) << expected.err;
  const std::size_t blocks = expected.report.size() * 2 / 3 / 512;
  const Outcome full = folder.run_shell("(trap '' XFSZ; ulimit -f " + std::to_string(blocks) +
                                        "; exec \"$Q\" </dev/null >stdout 2>stderr)");
  EXPECT_EQ(full.status, 3) << full.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "quorvantelis.checkpoint"));
  return expected;
}

// A run stopped by a full disk goes on once there is room.
TEST(StopAndResume, AfterTheFileSizeLimit) {
  RunFolder folder(kWindows);
  const Outcome expected = run_into_a_full_disk(folder);
  const Outcome resumed = folder.run("--resume");
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(mask_clock(resumed.report), mask_clock(expected.report));
  EXPECT_EQ(resumed.window, expected.window);
  EXPECT_EQ(resumed.results, expected.results);
}

// A run's precision is in its checkpoint: a resume in another precision is
// refused with one line and touches nothing; one in the same precision, here
// as the folder's options file gives it, ends with the files of a run that
// was never stopped.
TEST(StopAndResume, OnlyInTheStoppedRunsPrecision) {
  struct Case {
    const char* stopped;  // the stopped run's precision option
    const char* other;
    const char* message;
  };
  const Case cases[] = {
      {"--precision double", "--precision single",
       "quorvantelis: quorvantelis.checkpoint: the stopped run computes in double precision, not "
       "in single: resume it with --precision double\n"},
      {"--precision single", "--precision double",
       "quorvantelis: quorvantelis.checkpoint: the stopped run computes in single precision, not "
       "in double: resume it with --precision single\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopped);
    RunFolder reference(kWindows);
    const Outcome expected = reference.run(c.stopped);
    ASSERT_EQ(expected.status, 0) << expected.err;
    RunFolder folder(kWindows);
    const std::size_t blocks = expected.report.size() * 2 / 3 / 512;
    const Outcome full = folder.run_shell("(trap '' XFSZ; ulimit -f " + std::to_string(blocks) +
                                          "; exec \"$Q\" " + c.stopped +
                                          " </dev/null >stdout 2>stderr)");
    ASSERT_EQ(full.status, 3) << full.err;
    const Outcome before = folder.run_shell("true");
    const std::string refusals[] = {std::string("--resume ") + c.other,
                                    std::string(c.other) + " --resume --threads 2"};
    for (const std::string& arguments : refusals) {
      const Outcome o = folder.run(arguments);
      EXPECT_EQ(o.status, 2) << arguments;
      EXPECT_EQ(o.err, c.message) << arguments;
      EXPECT_EQ(o.report, before.report);
      EXPECT_EQ(o.window, before.window);
      EXPECT_EQ(o.results, before.results);
    }
    folder.write("quorvantelis.options", std::string(c.stopped) + "\n");
    const Outcome resumed = folder.run("--resume");
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(mask_clock(resumed.report), mask_clock(expected.report));
    EXPECT_EQ(resumed.window, expected.window);
    EXPECT_EQ(resumed.results, expected.results);
  }
}

struct RefusedResume {
  std::string label;
  std::string after_stop;  // a shell command run in the stopped run's folder
  std::string message;
};

void PrintTo(const RefusedResume& c, std::ostream* os) { *os << c.label; }

class ResumeRefused : public testing::TestWithParam<RefusedResume> {};

TEST_P(ResumeRefused, WithOneLineAndStatus2) {
  const RefusedResume& c = GetParam();
  RunFolder folder(kWindows);
  run_into_a_full_disk(folder);
  const Outcome before = folder.run_shell(c.after_stop);
  const Outcome o = folder.run("--resume");
  EXPECT_EQ(o.status, 2) << o.err;
  expect_one_line_with(o.err, c.message);
  // A refused resume touches nothing: the outputs may still be resumed.
  EXPECT_EQ(o.report, before.report);
  EXPECT_EQ(o.window, before.window);
  EXPECT_EQ(o.results, before.results);
}

INSTANTIATE_TEST_SUITE_P(
    Checkpoints, ResumeRefused,
    testing::Values(
        RefusedResume{"no_checkpoint", "rm quorvantelis.checkpoint",
                      "quorvantelis.checkpoint: not found"},
        RefusedResume{"checkpoint_of_another_kind", "echo garbage >quorvantelis.checkpoint",
                      "quorvantelis.checkpoint: not a checkpoint"},
        RefusedResume{"data_changed", "echo 1,2,3,4 >>quorvantelis_data.csv",
                      "quorvantelis_data.csv: not the file of the stopped run"},
        RefusedResume{"window_length_above_n", "sed -i '12s/^.\\{5\\}/ 9999/' quorvantelis.inp",
                      "quorvantelis.inp: not the file of the stopped run"},
        RefusedResume{"parameter_check_broken", "sed -i '8s/^.\\{5\\}/    2/' quorvantelis.inp",
                      "quorvantelis.inp: not the file of the stopped run"},
        RefusedResume{"report_cut", "truncate -s 100 quorvantelis.out",
                      "quorvantelis.out: is shorter than when the run stopped"},
        RefusedResume{"report_changed", "printf X | dd of=quorvantelis.out bs=1 seek=3 conv=notrunc 2>/dev/null",
                      "quorvantelis.out: has changed since the run stopped"},
        RefusedResume{"window_file_changed",
                      "printf X | dd of=quorvantelis_window_pvalues.csv bs=1 seek=3 conv=notrunc 2>/dev/null",
                      "quorvantelis_window_pvalues.csv: has changed since the run stopped"},
        RefusedResume{"checkpoint_windows_changed",
                      "sed -i -E 's/^windows ([0-9]+)/windows 1\\1/' quorvantelis.checkpoint",
                      "quorvantelis.checkpoint: not a checkpoint this program can use"},
        RefusedResume{"checkpoint_pauses_changed",
                      "sed -i -E 's/^pauses [0-9]+/pauses 7/' quorvantelis.checkpoint",
                      "quorvantelis.checkpoint: not a checkpoint this program can use"}),
    [](const testing::TestParamInfo<RefusedResume>& info) { return info.param.label; });

// Out of memory is a message and status 4 wherever it happens, never an
// abort: address space limits from roomy to too small for the loader.
TEST(OutOfMemory, EndsWithStatus4) {
#ifdef QUORVANTELIS_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
#endif
  const Params big{.n = 1000, .numvarreadin = 19, .numcause = 18, .numsim = 2, .lengthwindow = 9999};
  const std::string data = sample_data(1000, 1, 18);
  int short_of_memory = 0;
  for (int kilobytes = 40000; kilobytes >= 4000; kilobytes -= 2000) {
    SCOPED_TRACE(kilobytes);
    RunFolder folder(big, data);
    const Outcome o = folder.run_shell("(ulimit -v " + std::to_string(kilobytes) +
                                       "; exec \"$Q\" --threads 2 </dev/null >stdout 2>stderr)");
    if (o.status == 127) break;  // the loader itself found no room
    if (o.status == 4) {
      ++short_of_memory;
      EXPECT_TRUE(o.err.starts_with("quorvantelis: out of memory")) << o.err;
      EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    } else {
      EXPECT_EQ(o.status, 0) << o.err;
    }
  }
  EXPECT_GT(short_of_memory, 0);
}

}  // namespace
