// Locking a folder with flock(), and naming the process that holds it.
#include "files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace files {
namespace {

// The process holding an flock() on the file of `fd`, from /proc/locks,
// whose lines read "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; 0
// when it is not listed there.
long lock_holder(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return 0;
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    if (!(fields >> number >> kind)) continue;
    if (kind == "->") fields >> kind;  // a process waiting for the lock
    if (fields >> mode >> access >> pid >> where && kind == "FLOCK" && where == device) return pid;
  }
  return 0;
}

std::string shown(const std::string& folder) {
  return folder == "." ? "the working folder" : folder;
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw InputError(folder + ": cannot be opened: " + std::strerror(errno));
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  const int error = errno;
  const long holder = error == EWOULDBLOCK ? lock_holder(fd_) : 0;
  close(fd_);
  fd_ = -1;
  if (error != EWOULDBLOCK)
    throw InputError(folder + ": cannot be locked: " + std::strerror(error));
  const std::string who = holder > 0 ? "process " + std::to_string(holder) : "another process";
  throw FolderInUse(shown(folder) + ": in use by another run (" + who +
                    "); wait for it to end, or run in another folder");
}

// Unlocked before it is closed: a child that another thread forked meanwhile
// holds a copy of the descriptor until it executes its program, and the lock
// would last until that copy closes too.
FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
}

}  // namespace files
