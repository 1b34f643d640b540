// Input files: opening, line splitting and error messages.
#include "driver/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace driver {

InputError::InputError(std::string_view file, int line, std::string_view what)
    : std::runtime_error(std::string(file) + ": line " + std::to_string(line) + ": " +
                         std::string(what)) {}

// Reads the whole file into text_ and closes it, so next_line works on memory alone. Binary mode
// leaves the line ends as they are for next_line to split.
InputFile::InputFile(std::string name) : name_(std::move(name)) {
  std::FILE* f = std::fopen(name_.c_str(), "rb");
  // Only a file that does not exist is created; other failures to open, such as a denied
  // permission, throw.
  if (f == nullptr && errno == ENOENT) {
    was_missing_ = true;
    std::FILE* created = std::fopen(name_.c_str(), "wb");
    if (created != nullptr) std::fclose(created);
    return;
  }
  if (f == nullptr) {
    throw InputError(name_ + ": cannot be opened: " + std::strerror(errno));
  }
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text_.append(buffer, got);
  // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
  // before fclose.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw InputError(name_ + ": cannot be read");
  if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

// A last line without a line end still counts, and a final line end adds no empty line: "a\r\nb"
// gives "a", then "b".
bool InputFile::next_line(std::string& line) {
  if (pos_ >= text_.size()) return false;
  std::size_t end = text_.find_first_of("\r\n", pos_);
  if (end == std::string::npos) end = text_.size();
  line.assign(text_, pos_, end - pos_);
  pos_ = end;
  if (pos_ < text_.size()) {
    bool cr_lf = text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n';
    pos_ += cr_lf ? 2 : 1;
  }
  ++line_number_;
  return true;
}

void InputFile::fail(std::string_view what) const { throw InputError(name_, line_number_, what); }

void InputFile::fail_at_end(std::string_view wanted) const {
  std::string what = "end of file before " + std::string(wanted);
  if (was_missing_) what += " (the file was missing; an empty one has been created)";
  throw InputError(name_, line_number_ + 1, what);
}

}  // namespace driver
