// A run's outputs against other runs in the folder and a file-size limit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "files/folder_lock.h"
#include "run_support.h"

namespace {

using namespace run_support;

// While another run holds the folder, a run stops at once with a line that
// names the folder and that run's process, and touches none of its files.
TEST(FolderLock, SecondRunInTheFolderStopsAndTouchesNothing) {
  for (const char* arguments : {"", "--resume"}) {
    SCOPED_TRACE(arguments);
    RunFolder folder(Params{});
    folder.write("quorvantelis.out", "the other run's report\r\n");
    folder.write("quorvantelis_window_pvalues.csv", "the other run's windows\r\n");
    folder.write("quorvantelis_results.csv", "the other run's results\n");
    folder.write("quorvantelis.checkpoint", "the other run's checkpoint\n");
    const files::FolderLock other(folder.path().string());
    const Outcome o = folder.run(arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "quorvantelis: the working folder: in use by another run (process " +
                         std::to_string(getpid()) + "); wait for it to end, or run in another folder\n");
    EXPECT_EQ(o.report, "the other run's report\r\n");
    EXPECT_EQ(o.window, "the other run's windows\r\n");
    EXPECT_EQ(o.results, "the other run's results\n");
    EXPECT_EQ(read_file(folder / "quorvantelis.checkpoint"), "the other run's checkpoint\n");
  }
}

// The lock goes with the run: the next run in the folder goes ahead.
TEST(FolderLock, IsReleasedWhenTheRunEnds) {
  RunFolder folder(Params{});
  EXPECT_EQ(folder.run().status, 0);
  const Outcome again = folder.run();
  EXPECT_EQ(again.status, 0) << again.err;
  const files::FolderLock after(folder.path().string());
}

// A file-size limit makes a write fail, which the run reports with the
// file's name and status 3, rather than dying of SIGXFSZ without a word.
TEST(FileSizeLimit, EndsWithStatus3NamingTheFile) {
  RunFolder folder(Params{});
  const Outcome o = folder.run_shell("(ulimit -f 16; exec \"$Q\" --threads 2 </dev/null >stdout 2>stderr)");
  EXPECT_EQ(o.status, 3) << o.err;
  EXPECT_TRUE(o.err.starts_with("quorvantelis: quorvantelis")) << o.err;
  EXPECT_NE(o.err.find("File too large"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
}

}  // namespace
