// An input file read from a text in memory, under the name a file of it would have.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "files/input_file.h"

namespace files {

// The text as the readers of the program's files read it, messages naming
// `name`: what the program would read from a file of that name holding it.
class MemoryInput {
 public:
  // Throws std::bad_alloc when the stream cannot be made.
  MemoryInput(std::string name, std::string text);
  ~MemoryInput();
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;

  InputFile& file() { return *input_; }

 private:
  std::string text_;
  std::FILE* stream_ = nullptr;
  std::optional<InputFile> input_;
};

}  // namespace files
