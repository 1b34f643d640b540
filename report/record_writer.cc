// Layout control of the record writer: fields, spacing, line ends, groups and re-use.
#include "report/record_writer.h"

#include <stdexcept>

#include "report/field_format.h"

namespace report {
namespace {

// Lays values out as lines by walking a layout's items in order, then hands the text to the
// writer's destination. run makes passes through process, which recurses into groups and shares
// one cursor, next_, over the values, so a group goes on where the last field stopped. Fields and
// text gather in line_, which end_line adds to out_. A builder serves one run, as its state is not
// reset.
class RecordBuilder {
 public:
  RecordBuilder(std::span<const Value> values, std::string_view line_end)
      : values_(values), line_end_(line_end) {}

  std::string run(const Layout& layout) {
    const auto& items = layout.items();
    std::size_t start = 0;
    while (true) {
      std::size_t used_before = next_;
      if (!process(items, start)) break;
      // No re-use once the values are used up. With I5, I5 and three values, the first pass takes
      // two, and the second takes one and stops at its second field: two lines.
      if (next_ == values_.size()) break;
      // Values are left: each pass from the re-use point must consume some,
      // or the write would never end.
      if (!layout.has_fields() || next_ == used_before) {
        // has_fields speaks for the whole layout; the count also catches a re-use group without a
        // field of its own, such as one holding only text.
        throw std::logic_error("layout has no field for the values left");
      }
      end_line();
      start = layout.reuse_start();
    }
    end_line();
    return std::move(out_);
  }

 private:
  // Returns false as soon as a data field finds no value left.
  bool process(const std::vector<LayoutItem>& items, std::size_t first) {
    for (std::size_t i = first; i < items.size(); ++i) {
      const LayoutItem& item = items[i];
      switch (item.kind) {
        case LayoutItem::Kind::Text: put(item.text); break;
        case LayoutItem::Kind::Skip: pending_blanks_ += static_cast<std::size_t>(item.width); break;
        case LayoutItem::Kind::LineEnd: end_line(); break;
        case LayoutItem::Kind::Group:
          for (int r = 0; r < item.repeat; ++r) {
            if (!process(item.items, 0)) return false;
          }
          break;
        default:
          for (int r = 0; r < item.repeat; ++r) {
            // Tested before the field is written, so 3I5 with two values gives ten columns; the
            // false then leaves the enclosing groups without writing their remaining text.
            if (next_ == values_.size()) return false;
            put_field(item, values_[next_++]);
          }
      }
    }
    return true;
  }

  void put_field(const LayoutItem& item, const Value& value) {
    std::string field;
    switch (item.kind) {
      case LayoutItem::Kind::Integer:
        append_integer(field, item.width, expect<std::int32_t>(value));
        break;
      case LayoutItem::Kind::Character:
        append_character(field, item.width, expect<std::string_view>(value));
        break;
      case LayoutItem::Kind::Fixed:
        // Passed on as a float, not widened, so that the conversion works from its own precision.
        if (const float* f = std::get_if<float>(&value)) {
          append_fixed(field, item.width, item.decimals, *f);
        } else {
          append_fixed(field, item.width, item.decimals, expect<double>(value));
        }
        break;
      default:
        if (const float* f = std::get_if<float>(&value)) {
          append_exponent(field, item.width, item.decimals, *f);
        } else {
          append_exponent(field, item.width, item.decimals, expect<double>(value));
        }
    }
    put(field);
  }

  template <class T>
  static T expect(const Value& value) {
    if (const T* v = std::get_if<T>(&value)) return *v;
    throw std::logic_error("value does not match its layout field");
  }

  // Blanks from nX appear only when something follows them on the line.
  void put(std::string_view text) {
    line_.append(pending_blanks_, ' ');
    pending_blanks_ = 0;
    line_.append(text);
  }

  // Ends even an empty line, so two LineEnd items in a row leave a blank one, and drops blanks
  // still pending.
  void end_line() {
    out_.append(line_);
    out_.append(line_end_);
    line_.clear();
    pending_blanks_ = 0;
  }

  std::span<const Value> values_;
  std::string_view line_end_;
  std::size_t next_ = 0;
  std::string line_;
  std::size_t pending_blanks_ = 0;
  std::string out_;
};

}  // namespace

std::string format_records(const Layout& layout, std::span<const Value> values,
                           std::string_view line_end) {
  return RecordBuilder(values, line_end).run(layout);
}

void RecordWriter::write(const Layout& layout, std::span<const Value> values) {
  // The text is complete before any is written, so a value that does not match its field throws
  // with nothing sent.
  write_text(format_records(layout, values, line_end_));
}

void RecordWriter::write_text(std::string_view text) {
  switch (kind_) {
    case Kind::Checked: file_->write(text); break;
    case Kind::Memory: text_->append(text); break;
    case Kind::Stream:
      if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
        throw OutputError("cannot write a line");
      }
      break;
    case Kind::Console:
      // The count is ignored, unlike for Stream; clearing the error mark lets the next line be
      // tried afresh.
      std::fwrite(text.data(), 1, text.size(), stream_);
      if (std::fflush(stream_) != 0) std::clearerr(stream_);
      break;
  }
}

}  // namespace report
