// A file the run writes, with every write, flush and close checked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace report {

// A destination that cannot take a write (a full disk, a closed stream).
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens `name` as ::open does with `flags` (and mode 0666 for a new file),
// without waiting for the other end of a FIFO, and refuses a FIFO or a
// socket: the run's outputs are read back and cut by --resume, which a
// stream cannot be. A failure throws OutputError "NAME: WHAT: the reason".
int open_output(const std::string& name, int flags, const char* what);

// Whether `name` can be written, found without emptying a file that is
// there: a new file made for the check is removed.
void check_writable(const std::string& name);

// FNV-1a over bytes, continued from `digest`: a cheap fingerprint of a
// file's contents, enough to tell that a file was changed.
inline constexpr std::uint64_t kEmptyDigest = 14695981039346656037ull;
std::uint64_t digest_bytes(std::uint64_t digest, std::string_view bytes);

// An output file opened by name. A failed write, flush or close throws
// OutputError naming the file and the reason, so that no lost line goes
// unnoticed. It counts the bytes written and keeps their digest, so that a
// stopped run can be continued after its last finished step.
class OutputFile {
 public:
  // Creates the file, or empties an existing one.
  static OutputFile create(std::string name);
  // Opens an existing file to continue it after its first `length` bytes,
  // whose digest must be `digest`; what follows them is cut off. Throws
  // OutputError when the file is shorter or its first bytes differ.
  static OutputFile resume(std::string name, std::int64_t length, std::uint64_t digest);
  // Whether the file's first `length` bytes have `digest`, the file untouched.
  static bool starts_with(const std::string& name, std::int64_t length, std::uint64_t digest);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();

  void write(std::string_view text);
  // Hands everything written to the system, so that it survives a stop.
  void flush();
  // Flushes, then asks the system to put the bytes on the disk, so that a
  // power loss cannot leave a later file ahead of them.
  void sync();
  // Flushes and closes; later calls do nothing.
  void close();

  const std::string& name() const { return name_; }
  std::int64_t bytes() const { return bytes_; }
  std::uint64_t digest() const { return digest_; }

 private:
  OutputFile(std::string name, std::FILE* stream, std::int64_t bytes, std::uint64_t digest)
      : name_(std::move(name)), stream_(stream), bytes_(bytes), digest_(digest) {}
  [[noreturn]] void fail(const char* what, int error) const;

  std::string name_;
  std::FILE* stream_;
  std::int64_t bytes_;
  std::uint64_t digest_;
};

}  // namespace report
