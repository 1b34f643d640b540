// Output files whose every failure is reported.
#include "report/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "report/interrupted.h"

namespace report {
namespace {

// Opens, writes and closes the run's outputs, turning a failure into an exception that names the
// file and the system's reason, with EINTR thrown as Interrupted. Every open goes through
// open_output, which rules out streams before a FILE is put around the descriptor. Each write
// advances the byte count and the digest together, and resume and starts_with later test such a
// pair against the file's first bytes.
[[noreturn]] void fail_on(const std::string& name, const char* what, int error) {
  std::string message = name + ": " + what;
  if (error != 0) message += std::string(": ") + std::strerror(error);
  if (error == EINTR) throw Interrupted(message);
  throw OutputError(message);
}

[[noreturn]] void refuse_stream(const std::string& name, const char* what) {
  throw OutputError(name + ": " + what +
                    ": a FIFO or a socket, not a file; the outputs must be files, which --resume "
                    "reads back");
}

bool is_stream(const struct stat& status) {
  return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

// Back to blocking calls once the file is open, so that a write waits for
// room on a device rather than failing with EAGAIN.
bool clear_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

std::FILE* open_stream(const std::string& name, int flags, const char* mode, const char* what) {
  const int fd = open_output(name, flags, what);
  std::FILE* stream = ::fdopen(fd, mode);
  if (stream == nullptr) {
    // Saved first, as the close may overwrite errno.
    const int error = errno;
    ::close(fd);
    fail_on(name, what, error);
  }
  return stream;
}

// The digest of the first `length` bytes of `stream`, read from its start;
// false when the file holds fewer.
bool digest_of_prefix(std::FILE* stream, std::int64_t length, std::uint64_t& digest) {
  std::vector<char> buffer(1 << 16);
  digest = kEmptyDigest;
  std::int64_t left = length;
  while (left > 0) {
    // Never asks for more than is left, so bytes past the prefix stay out of the digest: a length
    // of 70000 is read as 65536 and then 4464.
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 16));
    const std::size_t got = std::fread(buffer.data(), 1, want, stream);
    // Zero means a read error as well as the end of the file; both count as a prefix not held.
    if (got == 0) return false;
    digest = digest_bytes(digest, std::string_view(buffer.data(), got));
    left -= static_cast<std::int64_t>(got);
  }
  return true;
}

}  // namespace

int open_output(const std::string& name, int flags, const char* what) {
  // A FIFO without a reader fails the open with ENXIO, one with a reader
  // opens; the status tells the second.
  const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENXIO) refuse_stream(name, what);
  if (fd < 0) fail_on(name, what, errno);
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  const bool stream = known && is_stream(status);
  const bool blocking = known && !stream && clear_nonblocking(fd);
  // Copied before the close below can change errno; the descriptor is closed ahead of either
  // throw, so that none leaks.
  const int error = errno;
  if (!blocking) ::close(fd);
  if (stream) refuse_stream(name, what);
  if (!blocking) fail_on(name, what, error);
  return fd;
}

void check_writable(const std::string& name) {
  constexpr const char* kWhat = "cannot be written";
  struct stat status {};
  int fd;
  if (::stat(name.c_str(), &status) != 0 && errno == ENOENT) {
    // O_EXCL fails if the file has appeared since the stat, so the unlink removes only a file
    // created here.
    fd = open_output(name, O_WRONLY | O_CREAT | O_EXCL, kWhat);
    ::unlink(name.c_str());
  } else {
    fd = open_output(name, O_WRONLY, kWhat);
  }
  ::close(fd);
}

std::uint64_t digest_bytes(std::uint64_t digest, std::string_view bytes) {
  // Unsigned, since a negative char would be sign-extended and disturb the upper bits. Text split
  // over several calls gives the same digest as one call.
  for (unsigned char c : bytes) {
    digest ^= c;
    digest *= 1099511628211ull;
  }
  return digest;
}

OutputFile OutputFile::create(std::string name) {
  std::FILE* stream = open_stream(name, O_WRONLY | O_CREAT | O_TRUNC, "wb", "cannot be written");
  return OutputFile(std::move(name), stream, 0, kEmptyDigest);
}

OutputFile OutputFile::resume(std::string name, std::int64_t length, std::uint64_t digest) {
  std::FILE* stream = open_stream(name, O_RDWR, "r+b", "cannot be continued");
  // Takes the stream over before the checks, so that a throw from one of them closes it.
  OutputFile file(std::move(name), stream, length, digest);
  std::uint64_t found = 0;
  if (!digest_of_prefix(stream, length, found))
    file.fail("is shorter than when the run stopped", 0);
  if (found != digest) file.fail("has changed since the run stopped", 0);
  // Comes after both checks, so a file that fails them is not cut. The seek lands at `length`, the
  // new end, and is also the step C requires between reading and writing on an update stream.
  if (std::fflush(stream) != 0 || ::ftruncate(fileno(stream), length) != 0 ||
      std::fseek(stream, 0, SEEK_END) != 0) {
    file.fail("cannot be continued", errno);
  }
  return file;
}

bool OutputFile::starts_with(const std::string& name, std::int64_t length, std::uint64_t digest) {
  std::FILE* stream = nullptr;
  try {
    stream = open_stream(name, O_RDONLY, "rb", "cannot be read");
  } catch (const OutputError&) {
    return false;
  }
  std::uint64_t found = 0;
  const bool held = digest_of_prefix(stream, length, found) && found == digest;
  std::fclose(stream);
  return held;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : name_(std::move(other.name_)),
      stream_(other.stream_),
      bytes_(other.bytes_),
      digest_(other.digest_) {
  // Leaves one owner: the moved-from object's destructor and close then skip the stream.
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
  // Reached only when the whole text was taken, so a failed write is never counted.
  bytes_ += static_cast<std::int64_t>(text.size());
  digest_ = digest_bytes(digest_, text);
}

void OutputFile::flush() {
  if (std::fflush(stream_) != 0) fail("cannot be written", errno);
}

void OutputFile::sync() {
  // fsync covers only what has left the stdio buffer, hence the flush first.
  flush();
  // EINVAL: a device such as /dev/null, which has no disk to reach.
  if (::fsync(fileno(stream_)) != 0 && errno != EINVAL) fail("cannot be written", errno);
}

void OutputFile::close() {
  if (stream_ == nullptr) return;
  std::FILE* stream = stream_;
  // Given up before anything can throw, so the destructor does not close the stream a second time.
  stream_ = nullptr;
  // Flushed apart from fclose to keep its own error; fclose still runs after a failed flush, to
  // release the stream.
  const bool flushed = std::fflush(stream) == 0;
  const int flush_error = errno;
  const bool closed = std::fclose(stream) == 0;
  if (!flushed) fail("cannot be written", flush_error);
  if (!closed) fail("cannot be closed", errno);
}

}  // namespace report
