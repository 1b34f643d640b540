// Output files whose every failure is reported.
#include "report/output_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace report {
namespace {

[[noreturn]] void fail_on(const std::string& name, const char* what, int error) {
  std::string message = name + ": " + what;
  if (error != 0) message += std::string(": ") + std::strerror(error);
  throw OutputError(message);
}

// The digest of the first `length` bytes of `stream`, read from its start;
// false when the file holds fewer.
bool digest_of_prefix(std::FILE* stream, std::int64_t length, std::uint64_t& digest) {
  std::vector<char> buffer(1 << 16);
  digest = kEmptyDigest;
  std::int64_t left = length;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 16));
    const std::size_t got = std::fread(buffer.data(), 1, want, stream);
    if (got == 0) return false;
    digest = digest_bytes(digest, std::string_view(buffer.data(), got));
    left -= static_cast<std::int64_t>(got);
  }
  return true;
}

}  // namespace

std::uint64_t digest_bytes(std::uint64_t digest, std::string_view bytes) {
  for (unsigned char c : bytes) {
    digest ^= c;
    digest *= 1099511628211ull;
  }
  return digest;
}

OutputFile OutputFile::create(std::string name) {
  std::FILE* stream = std::fopen(name.c_str(), "wb");
  if (stream == nullptr) fail_on(name, "cannot be written", errno);
  return OutputFile(std::move(name), stream, 0, kEmptyDigest);
}

OutputFile OutputFile::resume(std::string name, std::int64_t length, std::uint64_t digest) {
  std::FILE* stream = std::fopen(name.c_str(), "r+b");
  if (stream == nullptr) fail_on(name, "cannot be continued", errno);
  OutputFile file(std::move(name), stream, length, digest);
  std::uint64_t found = 0;
  if (!digest_of_prefix(stream, length, found)) file.fail("is shorter than when the run stopped", 0);
  if (found != digest) file.fail("has changed since the run stopped", 0);
  if (std::fflush(stream) != 0 || ::ftruncate(fileno(stream), length) != 0 ||
      std::fseek(stream, 0, SEEK_END) != 0) {
    file.fail("cannot be continued", errno);
  }
  return file;
}

bool OutputFile::starts_with(const std::string& name, std::int64_t length, std::uint64_t digest) {
  std::FILE* stream = std::fopen(name.c_str(), "rb");
  if (stream == nullptr) return false;
  std::uint64_t found = 0;
  const bool held = digest_of_prefix(stream, length, found) && found == digest;
  std::fclose(stream);
  return held;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : name_(std::move(other.name_)), stream_(other.stream_), bytes_(other.bytes_),
      digest_(other.digest_) {
  other.stream_ = nullptr;
}

// After a failure elsewhere the file is closed without a check: the run
// already ends with the first failure's message.
OutputFile::~OutputFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

void OutputFile::fail(const char* what, int error) const { fail_on(name_, what, error); }

void OutputFile::write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
    fail("cannot be written", errno);
  }
  bytes_ += static_cast<std::int64_t>(text.size());
  digest_ = digest_bytes(digest_, text);
}

void OutputFile::flush() {
  if (std::fflush(stream_) != 0) fail("cannot be written", errno);
}

void OutputFile::sync() {
  flush();
  if (::fsync(fileno(stream_)) != 0) fail("cannot be written", errno);
}

void OutputFile::close() {
  if (stream_ == nullptr) return;
  std::FILE* stream = stream_;
  stream_ = nullptr;
  const bool flushed = std::fflush(stream) == 0;
  const int flush_error = errno;
  const bool closed = std::fclose(stream) == 0;
  if (!flushed) fail("cannot be written", flush_error);
  if (!closed) fail("cannot be closed", errno);
}

}  // namespace report
