// Tests of the folder lock: a folder is locked once at a time, and free the
// moment its lock ends.
#include "files/folder_lock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace files {
namespace {

std::string fresh_folder() {
  std::string pattern = testing::TempDir() + "/folder_lock_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

TEST(FolderLock, HoldsTheFolderAgainstASecondLock) {
  const std::string folder = fresh_folder();
  {
    const FolderLock lock(folder);
    EXPECT_THROW(FolderLock{folder}, FolderInUse);
  }
  EXPECT_NO_THROW(FolderLock{folder});
  std::filesystem::remove_all(folder);
}

// A process forked while the lock was held keeps a copy of its descriptor
// until it executes a program (or, as here, ends): the folder must be free
// as soon as the lock ends all the same, as it is when one thread of a
// program starts another program while a second thread's lock ends.
TEST(FolderLock, EndsForAChildForkedWhileItWasHeld) {
  const std::string folder = fresh_folder();
  pid_t child = -1;
  {
    const FolderLock lock(folder);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      pause();
      _exit(0);
    }
  }
  EXPECT_NO_THROW(FolderLock{folder});
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace files
