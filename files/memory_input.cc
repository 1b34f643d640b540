// Reading a text in memory as a file.
#include "files/memory_input.h"

#include <new>
#include <utility>

namespace files {

MemoryInput::MemoryInput(std::string name, std::string text) : text_(std::move(text)) {
  stream_ = fmemopen(text_.data(), text_.size(), "rb");
  if (stream_ == nullptr) throw std::bad_alloc();
  input_.emplace(std::move(name), stream_);
}

MemoryInput::~MemoryInput() {
  input_.reset();
  std::fclose(stream_);
}

}  // namespace files
