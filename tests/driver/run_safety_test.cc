// A run's outputs against other runs in the folder and a file-size limit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "files/folder_lock.h"
#include "report/output_file.h"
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

// A run whose user may start only a few threads ends with status 4 and a
// line naming the thread, rather than aborting. Root is held to no such
// limit, so a root test runs the program as the user nobody.
TEST(ThreadLimit, EndsWithStatus4NamingTheThread) {
  RunFolder folder(Params{});
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  for (const char* name : {"quorvantelis.inp", "quorvantelis_data.csv"}) {
    std::filesystem::permissions(folder / name, std::filesystem::perms::all);
  }
  const std::string as_nobody =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const Outcome o = folder.run_shell(as_nobody +
                                     "prlimit --nproc=8:8 \"$Q\" --threads 64 </dev/null >stdout 2>stderr");
  EXPECT_EQ(o.status, 4) << o.err;
  EXPECT_TRUE(std::regex_match(o.err, std::regex("quorvantelis: out of memory: cannot start thread [0-9]+ "
                                                 "of 64 \\(Resource temporarily unavailable\\); "
                                                 "give fewer --threads\n")))
      << o.err;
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


// The checkpoint's later record, its fields changed by `change` and its
// digest made anew, as someone who knew the digest would forge it.
void forge_latest_record(const RunFolder& folder, const std::function<std::string(std::string)>& change) {
  std::string file = read_file(folder / "quorvantelis.checkpoint");
  ASSERT_EQ(file.size(), 2048u);
  auto sequence = [&](std::size_t at) { return std::stol(file.substr(file.find("sequence ", at) + 9, 20)); };
  const std::size_t at = sequence(0) > sequence(1024) ? 0 : 1024;
  std::string record = file.substr(at, 1024);
  std::string lines = change(record.substr(0, record.find("digest ")));
  lines += "digest " + std::to_string(report::digest_bytes(report::kEmptyDigest, lines)) + "\n";
  lines.resize(1024, ' ');
  lines.back() = '\n';
  file.replace(at, 1024, lines);
  folder.write("quorvantelis.checkpoint", file);
}

std::string with_windows(std::string lines, int change) {
  const std::size_t at = lines.find("\nwindows ") + 9;
  const std::size_t end = lines.find('\n', at);
  return lines.replace(at, end - at, std::to_string(std::stoi(lines.substr(at, end - at)) + change));
}

// A record whose windows do not match the outputs' rows is refused, digest
// or not, and the outputs stay as they were.
TEST(Checkpoint, WindowsAreCheckedAgainstTheOutputsRows) {
  for (int change : {+1, -1}) {
    SCOPED_TRACE(change);
    RunFolder folder(kLong);
    stop_after_some_windows(folder);
    forge_latest_record(folder, [&](std::string lines) { return with_windows(lines, change); });
    const Outcome before = folder.run_shell("true");
    const Outcome o = folder.run("--resume");
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_TRUE(o.err.starts_with("quorvantelis: quorvantelis.checkpoint: says ")) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_EQ(o.report, before.report);
    EXPECT_EQ(o.window, before.window);
    EXPECT_EQ(o.results, before.results);
  }
}

bool have_strace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// A resume killed at its first write of the checkpoint, before any record
// of its own is complete, leaves the stopped run's record: the next resume
// ends with the files of a run that was never stopped.
TEST(Checkpoint, KillAtTheFirstRecordOfAResumeLosesNothing) {
  if (!have_strace()) GTEST_SKIP() << "no strace";
  RunFolder reference(kLong);
  const Outcome expected = reference.run("--threads 2");
  ASSERT_EQ(expected.status, 0) << expected.err;
  RunFolder folder(kLong);
  stop_after_some_windows(folder);
  const Outcome killed = folder.run_shell(
      "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=pwrite64 -e inject=pwrite64:signal=KILL:when=1 "
      "\"$Q\" --resume --threads 2 </dev/null >stdout 2>stderr; echo $? >status");
  EXPECT_NE(killed.status, 0);
  std::filesystem::remove(folder / "status");
  const Outcome resumed = folder.run("--resume --threads 2");
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(mask_clock(resumed.report), mask_clock(expected.report));
  EXPECT_EQ(resumed.window, expected.window);
  EXPECT_EQ(resumed.results, expected.results);
}

// Under strace: before every record that goes to the disk, the report, the
// window file and the results table went there; at the end the outputs go
// to the disk before the checkpoint is removed, and the folder after it.
TEST(Checkpoint, OutputsReachTheDiskBeforeTheRecordThatDescribesThem) {
  if (!have_strace()) GTEST_SKIP() << "no strace";
  RunFolder folder(kLong);
  const Outcome o = folder.run_shell(
      // LeakSanitizer cannot run under a tracer.
      "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o trace.txt -e trace=openat,fsync,pwrite64,unlink,unlinkat "
      "\"$Q\" --threads 2 </dev/null >stdout 2>stderr; echo $? >status");
  ASSERT_EQ(o.status, 0) << o.err;
  std::map<int, std::string> names;  // open descriptors by the file they were opened on
  std::set<std::string> synced;      // outputs synced since the last durable record
  std::string last_call;
  int durable = 0;
  bool removed = false, folder_synced_after = false;
  const std::set<std::string> outputs = {"quorvantelis.out", "quorvantelis_window_pvalues.csv",
                                         "quorvantelis_results.csv"};
  std::istringstream trace(read_file(folder / "trace.txt"));
  for (std::string line; std::getline(trace, line);) {
    const std::size_t quote = line.find('"');
    if (line.find("openat(") != std::string::npos && quote != std::string::npos) {
      const std::size_t result = line.rfind("= ");
      const int fd = std::atoi(line.c_str() + result + 2);
      if (fd >= 0) names[fd] = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
      continue;
    }
    const std::size_t open = line.find('(');
    if (open == std::string::npos) continue;
    const std::size_t call = line.find_last_of(' ', open) + 1;
    const std::string name = line.substr(call, open - call);
    const std::string file = names[std::atoi(line.c_str() + open + 1)];
    if (name == "fsync" && outputs.count(file) > 0) synced.insert(file);
    // The first record is written aside, under the name with ".new".
    if (name == "fsync" && file.starts_with("quorvantelis.checkpoint")) {
      EXPECT_EQ(last_call, "pwrite64") << "a record is synced right after it is written";
      EXPECT_EQ(synced, outputs) << "before durable record " << durable + 1;
      synced.clear();
      ++durable;
    }
    // The one removal that succeeds: the new run's own removal of an earlier
    // checkpoint finds none in a fresh folder.
    if (name.starts_with("unlink") && line.find("quorvantelis.checkpoint") != std::string::npos &&
        line.ends_with("= 0")) {
      removed = true;
      EXPECT_TRUE(synced.count("quorvantelis.out") && synced.count("quorvantelis_results.csv"));
    }
    if (name == "fsync" && removed && file == ".") folder_synced_after = true;
    if (name == "pwrite64" || name == "fsync") last_call = name;
  }
  EXPECT_GE(durable, 1);
  EXPECT_TRUE(removed);
  EXPECT_TRUE(folder_synced_after);
}

bool later(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {}, sb {};
  EXPECT_EQ(::stat(a.c_str(), &sa), 0) << a;
  EXPECT_EQ(::stat(b.c_str(), &sb), 0) << b;
  return sa.st_mtim.tv_sec != sb.st_mtim.tv_sec ? sa.st_mtim.tv_sec > sb.st_mtim.tv_sec
                                                : sa.st_mtim.tv_nsec > sb.st_mtim.tv_nsec;
}

// The chart draws a table only when no later report stands beside it, so a
// run's table is never older than its report, however the run ends: whole,
// with the full sample alone, or stopped.
TEST(ResultsTable, IsNeverOlderThanItsReport) {
  RunFolder finished(kLong);
  ASSERT_EQ(finished.run("--threads 2").status, 0);
  EXPECT_FALSE(later(finished / "quorvantelis.out", finished / "quorvantelis_results.csv"));
  RunFolder full_sample_only(Params{.lengthwindow = 9999});
  ASSERT_EQ(full_sample_only.run().status, 0);
  EXPECT_FALSE(later(full_sample_only / "quorvantelis.out", full_sample_only / "quorvantelis_results.csv"));
  RunFolder stopped(kLong);
  stop_after_some_windows(stopped);
  EXPECT_FALSE(later(stopped / "quorvantelis.out", stopped / "quorvantelis_results.csv"));
}

}  // namespace
