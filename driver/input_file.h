// Input text files read line by line, and the error a user's bad input raises.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace driver {

// Input the program cannot take: names the file and the line. The run ends
// with this message on standard error and exit status 2.
class InputError : public std::runtime_error {
 public:
  InputError(std::string_view file, int line, std::string_view what);
  explicit InputError(std::string_view message) : std::runtime_error(std::string(message)) {}
};

// A text file of the working directory, read forward one line at a time.
// CR LF, a lone CR and a lone LF each end a line, so files saved by any
// editor or spreadsheet read alike; a UTF-8 byte-order mark at the very start
// is skipped. A missing file is created empty, as the program always did, and
// the first read then fails at its end.
class InputFile {
 public:
  explicit InputFile(std::string name);

  // The next line without its line end; false at the end of the file.
  bool next_line(std::string& line);
  // Number of the line last returned (0 before the first).
  int line_number() const { return line_number_; }
  const std::string& name() const { return name_; }

  // Throws the InputError for the line last returned.
  [[noreturn]] void fail(std::string_view what) const;
  // Throws the InputError for a read that met the end of the file.
  [[noreturn]] void fail_at_end(std::string_view wanted) const;

 private:
  std::string name_;
  std::string text_;
  std::size_t pos_ = 0;
  int line_number_ = 0;
  bool was_missing_ = false;
};

}  // namespace driver
