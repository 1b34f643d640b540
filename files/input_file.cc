// Input files: opening, buffered line splitting and error messages.
#include "files/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "report/interrupted.h"
#include "report/output_file.h"

namespace files {
namespace {

// Reads a stream block by block and cuts it into lines, with begin_ and end_ marking the unread
// part of the buffer. next_line uses up that part and asks has_bytes for more, which calls
// fill_buffer; there the byte count and the digest take in each block before a byte-order mark is
// skipped. A failed open or read becomes an InputError, or Interrupted when errno is EINTR.
constexpr std::size_t kBufferSize = 65536;
constexpr std::size_t kMaxQuotedLength = 40;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void fail_to_read(const std::string& name, const char* what) {
  const std::string message = name + ": " + what + ": " + std::strerror(errno);
  if (errno == EINTR) throw report::Interrupted(message);
  throw InputError(message);
}

std::FILE* open_for_reading(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) fail_to_read(name, "cannot be opened");
  return f;
}

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

InputError::InputError(std::string_view file, int line, std::string_view what)
    : std::runtime_error(std::string(file) + ": line " + std::to_string(line) + ": " +
                         std::string(what)) {}

// Members are initialised in the order of their declaration, name_ before owned_ before stream_,
// so the open uses name_ once the parameter has been moved into it.
InputFile::InputFile(std::string name)
    : name_(std::move(name)),
      owned_(open_for_reading(name_), std::fclose),
      stream_(owned_.get()),
      digest_(report::kEmptyDigest) {}

// A unique_ptr holding null does not call its deleter, so destroying this object leaves the stream
// open.
InputFile::InputFile(std::string name, std::FILE* stream)
    : name_(std::move(name)),
      owned_(nullptr, std::fclose),
      stream_(stream),
      digest_(report::kEmptyDigest) {}

void InputFile::read_to_end() {
  // Each fill overwrites the buffer, so lines not yet returned are dropped; their bytes were
  // counted and digested when their block was read.
  while (fill_buffer()) {
  }
  begin_ = end_;
}

bool InputFile::next_line(std::string& line) {
  // A line exists only where bytes are left: "a\n" gives one line, "a\n\n" a second, empty one,
  // and an empty file none.
  if (!has_bytes()) return false;
  line.clear();
  while (true) {
    const char* first = buffer_.data() + begin_;
    const char* last = buffer_.data() + end_;
    const char* line_end = std::find_if(first, last, is_line_end);
    append_to_line(line, first, line_end);
    begin_ += static_cast<std::size_t>(line_end - first);
    if (line_end != last) {
      take_line_end();
      break;
    }
    // The block ended inside the line: go on with the next block, or at the end of the file return
    // what was gathered as an unterminated last line.
    if (!has_bytes()) break;
  }
  ++line_number_;
  return true;
}

void InputFile::fail(std::string_view what) const { throw InputError(name_, line_number_, what); }

void InputFile::fail_at_end(std::string_view wanted) const {
  throw InputError(name_, line_number_ + 1, "end of file before " + std::string(wanted));
}

// Whether bytes are left to read, refilling the buffer when it is used up.
bool InputFile::has_bytes() {
  // A loop because a successful fill can still leave nothing to read: a first block holding only
  // the byte-order mark ends with begin_ == end_.
  while (begin_ == end_) {
    if (!fill_buffer()) return false;
  }
  return true;
}

bool InputFile::fill_buffer() {
  if (buffer_.empty()) buffer_.resize(kBufferSize);
  begin_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
  if (end_ == 0 && std::ferror(stream_)) fail_to_read(name_, "cannot be read");
  bytes_read_ += static_cast<std::int64_t>(end_);
  digest_ = report::digest_bytes(digest_, std::string_view(buffer_.data(), end_));
  if (!started_) {
    started_ = true;
    const std::string_view start(buffer_.data(), end_);
    if (start.starts_with(kByteOrderMark)) begin_ = kByteOrderMark.size();
  }
  return end_ > 0;
}

// Takes the line end at begin_: CR, LF, or CR LF even when the buffer ends
// between the two.
void InputFile::take_line_end() {
  const bool cr = buffer_[begin_++] == '\r';
  // has_bytes may refill the buffer and move begin_ back to 0, so it must run before
  // buffer_[begin_] is looked at.
  if (cr && has_bytes() && buffer_[begin_] == '\n') ++begin_;
}

void InputFile::append_to_line(std::string& line, const char* first, const char* last) const {
  // Checked before appending, so the line never grows past the limit. The line is not counted yet,
  // hence line_number_ + 1 in the message.
  if (line.size() + static_cast<std::size_t>(last - first) > kMaxLineLength) {
    throw InputError(name_, line_number_ + 1,
                     "longer than " + std::to_string(kMaxLineLength) + " characters");
  }
  line.append(first, last);
}

std::string quoted_input(std::string_view text) {
  std::string quote = "'";
  quote.append(text.substr(0, kMaxQuotedLength));
  if (text.size() > kMaxQuotedLength) quote.append("...");
  quote.push_back('\'');
  return quote;
}

std::string counted(int count, std::string_view noun) {
  // Only an "s" is added, so the noun needs a regular plural; a count of 0 takes the plural too.
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace files
