// An exclusive lock on a folder's outputs, held for a program's whole run.
#pragma once

#include <string>

#include "files/input_file.h"

namespace files {

// The folder is in use by another of the program's runs (or by the plot or
// the preparation tool writing into it).
class FolderInUse : public InputError {
 public:
  using InputError::InputError;
};

// flock() on the folder itself, so that nothing is left in the folder and the
// lock goes with the process however it ends, kill -9 included. Every program
// that writes into a run's folder holds it while it reads and writes there.
class FolderLock {
 public:
  // Locks `folder` ("." is the working folder). Throws FolderInUse naming the
  // folder and the process that holds it, or InputError when the folder
  // cannot be opened.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace files
