// Output files: failures told with the file's name, and continuing a file after a stop.
#include "report/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace report {
namespace {

// Checks on real files that an output file counts and digests its bytes, throws OutputError with
// the path in front of the reason, and can be continued after a stop. To continue, a caller keeps
// the byte count and digest of one moment and hands both to resume.
std::string temp_path(const char* name) { return testing::TempDir() + "/" + name; }

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The whole message is compared, so path and wording must match exactly. An action that throws
// nothing also fails the test.
void expect_failure(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no OutputError";
  } catch (const OutputError& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(OutputFile, CountsAndDigestsWhatItWrites) {
  const std::string path = temp_path("counted.txt");
  OutputFile file = OutputFile::create(path);
  file.write("abc");
  file.write("de");
  file.close();
  file.close();  // a second close does nothing
  EXPECT_EQ(contents(path), "abcde");
  EXPECT_EQ(file.bytes(), 5);
  // Cut as ab + cde here but written as abc + de: the digest depends on the bytes, not on how
  // calls divide them.
  EXPECT_EQ(file.digest(), digest_bytes(digest_bytes(kEmptyDigest, "ab"), "cde"));
  EXPECT_NE(file.digest(), digest_bytes(kEmptyDigest, "abcdf"));
}

TEST(OutputFile, FullDiskIsToldWithTheNameAndReason) {
  OutputFile file = OutputFile::create("/dev/full");
  file.write("a line\r\n");  // held in the buffer
  expect_failure([&] { file.flush(); }, "/dev/full: cannot be written: No space left on device");
  // A second file, never flushed, shows that close reports the error of a buffered write too.
  OutputFile other = OutputFile::create("/dev/full");
  other.write("a line\r\n");
  expect_failure([&] { other.close(); }, "/dev/full: cannot be written: No space left on device");
}

TEST(OutputFile, CannotCreateInAMissingFolder) {
  expect_failure([] { OutputFile::create(temp_path("no/such/folder.txt")); },
                 temp_path("no/such/folder.txt") + ": cannot be written: No such file or directory");
}

TEST(OutputFile, ResumeCutsBackToTheCheckedLengthAndGoesOn) {
  const std::string path = temp_path("resumed.txt");
  OutputFile first = OutputFile::create(path);
  first.write("kept|");
  // Count and digest must be taken together, before the next write: they describe the 5 bytes of
  // "kept|", and resume drops what follows them.
  const std::int64_t length = first.bytes();
  const std::uint64_t digest = first.digest();
  first.write("written after the checkpoint");
  first.close();

  OutputFile again = OutputFile::resume(path, length, digest);
  again.write("new");
  again.close();
  EXPECT_EQ(contents(path), "kept|new");
  OutputFile whole = OutputFile::create(temp_path("whole.txt"));
  whole.write("kept|new");
  EXPECT_EQ(again.digest(), whole.digest());
  EXPECT_EQ(again.bytes(), 8);
}

TEST(OutputFile, ResumeRefusesAFileThatIsNotAsItWas) {
  const std::string path = temp_path("changed.txt");
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // resume reads them.
  std::ofstream(path, std::ios::binary) << "abcdef";
  const std::uint64_t digest = digest_bytes(kEmptyDigest, "abcdef");
  expect_failure([&] { OutputFile::resume(path, 7, digest); },
                 path + ": is shorter than when the run stopped");
  expect_failure([&] { OutputFile::resume(path, 6, digest_bytes(kEmptyDigest, "abcdeF")); },
                 path + ": has changed since the run stopped");
  // Even a length of 0 needs an existing file; resume does not create one.
  expect_failure([&] { OutputFile::resume(temp_path("absent.txt"), 0, kEmptyDigest); },
                 temp_path("absent.txt") + ": cannot be continued: No such file or directory");
}

}  // namespace
}  // namespace report
