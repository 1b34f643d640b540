// Input text files read line by line, and the error a user's bad input raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// Input the program cannot take: names the file and the line. The run ends
// with this message on standard error and exit status 2.
class InputError : public std::runtime_error {
 public:
  InputError(std::string_view file, int line, std::string_view what);
  explicit InputError(std::string_view message) : std::runtime_error(std::string(message)) {}
};

// The longest line an input file may hold: no input of the program needs
// more, and the cap keeps the memory a read takes bounded whatever the file.
inline constexpr std::size_t kMaxLineLength = 1048576;

// A text file read forward one line at a time, through a buffer of fixed
// size. CR LF, a lone CR and a lone LF each end a line, so files saved by any
// editor or spreadsheet read alike; a UTF-8 byte-order mark at the very start
// is skipped. It counts the bytes it reads and keeps their digest, the
// fingerprint of the whole file once it has read to its end, so that a file
// is opened and read once: a FIFO can be read only once. A read or an open
// that a signal interrupts throws report::Interrupted.
class InputFile {
 public:
  // Opens the file `name`; a file that cannot be opened is an InputError.
  explicit InputFile(std::string name);
  // Reads `stream`, already open, under the name `name`; the stream stays the
  // caller's to close.
  InputFile(std::string name, std::FILE* stream);

  // The next line without its line end; false at the end of the file.
  bool next_line(std::string& line);
  // Reads what is left of the file without splitting it into lines, so
  // that bytes_read() and digest() are those of the whole file.
  void read_to_end();
  // The bytes read from the file so far, the byte-order mark included, and
  // their digest (report::digest_bytes).
  std::int64_t bytes_read() const { return bytes_read_; }
  std::uint64_t digest() const { return digest_; }
  // Number of the line last returned (0 before the first).
  int line_number() const { return line_number_; }
  const std::string& name() const { return name_; }

  // Throws the InputError for the line last returned.
  [[noreturn]] void fail(std::string_view what) const;
  // Throws the InputError for a read that met the end of the file.
  [[noreturn]] void fail_at_end(std::string_view wanted) const;

 private:
  bool has_bytes();
  bool fill_buffer();
  void take_line_end();
  void append_to_line(std::string& line, const char* first, const char* last) const;

  std::string name_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned_;
  std::FILE* stream_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool started_ = false;
  int line_number_ = 0;
  std::int64_t bytes_read_ = 0;
  std::uint64_t digest_;
};

// `text` in single quotes for a message, cut to its first 40 characters and
// "..." when longer: a message never repeats a whole stray token.
std::string quoted_input(std::string_view text);

// "1 name", "3 names": a count with its noun.
std::string counted(int count, std::string_view noun);

}  // namespace files
