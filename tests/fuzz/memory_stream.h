// A read-only stream over the fuzzer's input, closed at the end of its scope.
#pragma once

#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace fuzz {

using Stream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A stream opened "r" never writes to its buffer, so the const bytes stay as
// libFuzzer handed them.
inline Stream open_memory_stream(const std::uint8_t* data, std::size_t size) {
  std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (stream == nullptr) std::abort();
  return Stream(stream, std::fclose);
}

}  // namespace fuzz
