// The record writer: every line of the report, the window file and the console.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "report/layout.h"
#include "report/output_file.h"

namespace report {

// A value handed to a layout: an integer for Iw, a float or double for Fw.d
// and Ew.d (converted from its own stored precision), a text for Aw.
using Value = std::variant<std::int32_t, float, double, std::string_view>;

// Applies `layout` to `values` and returns the lines it writes, each ended by
// `line_end`. Values run out at a data field: the line is ended there, after
// any text, spacing and line ends that precede that field. The layout ends
// with values left: a new line begins at the layout's re-use point.
std::string format_records(const Layout& layout, std::span<const Value> values,
                           std::string_view line_end);

// A destination of formatted writes: a file with CR LF line ends, the
// console with its own line break, or text in memory laid out as a file's,
// to be written to one later. The console is flushed after every write, so
// that progress lines show at once, and it is for progress only: a console
// that cannot be written (a closed pipe, a full disk) never stops the run.
class RecordWriter {
 public:
  static RecordWriter file(OutputFile& file) {
    return RecordWriter(Kind::Checked, nullptr, &file, nullptr, "\r\n");
  }
  static RecordWriter file(std::FILE* stream) {
    return RecordWriter(Kind::Stream, stream, nullptr, nullptr, "\r\n");
  }
  static RecordWriter console() {
    return RecordWriter(Kind::Console, stdout, nullptr, nullptr, "\n");
  }
  static RecordWriter memory(std::string& text) {
    return RecordWriter(Kind::Memory, nullptr, nullptr, &text, "\r\n");
  }

  void write(const Layout& layout, std::initializer_list<Value> values) {
    write(layout, std::span<const Value>(values.begin(), values.size()));
  }
  void write(const Layout& layout, std::span<const Value> values);
  // Writes text already laid out, such as that of a memory writer.
  void write_text(std::string_view text);

 private:
  enum class Kind { Checked, Stream, Console, Memory };
  RecordWriter(Kind kind, std::FILE* stream, OutputFile* file, std::string* text,
               const char* line_end)
      : kind_(kind), stream_(stream), file_(file), text_(text), line_end_(line_end) {}

  Kind kind_;
  std::FILE* stream_;
  OutputFile* file_;
  std::string* text_;
  const char* line_end_;
};

}  // namespace report
