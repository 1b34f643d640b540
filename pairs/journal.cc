// Writing the journal pair by pair, and reading back its whole pairs.
#include "pairs/journal.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "files/input_file.h"

namespace pairs {
namespace {}  // namespace

// The rows are written as doubles, whose text reads back every value of
// either precision exactly.
std::string Journal::block(int index, const PairRows& rows) {
  // The row count in the first line tells the reader how many lines to take before it expects the
  // end line.
  std::string text =
      "pair " + std::to_string(index) + ' ' + std::to_string(rows.rows.size()) + '\n';
  for (const files::ResultRow& row : rows.rows) {
    text += files::result_row_text(row, numeric::Precision::kDouble);
  }
  // The digest covers the "pair" line and all rows with their line feeds, but not the "end" line
  // that carries it. BlockReader::next has to hash exactly the same bytes.
  return text + "end " + std::to_string(index) + ' ' +
         std::to_string(report::digest_bytes(report::kEmptyDigest, text)) + '\n';
}

namespace {

// Reads the journal's blocks from `text` after its first line, each checked
// against its digest; stops at the first that is not whole.
class BlockReader {
 public:
  BlockReader(std::string_view text, std::size_t start) : text_(text), at_(start) {}

  // The next pair's rows, or false (at_ then stays at its start).
  bool next(int index, PairRows& rows) {
    const std::size_t start = at_;
    std::string_view line;
    std::size_t count = 0;
    // The index must be the expected one, so a gap or a repeated pair ends the reading. The space
    // after the index is part of the match: "pair 3 " does not accept a line for pair 31.
    if (!take_line(line) || !starts(line, "pair " + std::to_string(index) + ' ', count)) {
      return back(start);
    }
    rows.rows.clear();
    // The blocks carry rows without a header, so it is put back in front for read_results.
    std::string table = files::kResultsHeader;
    for (std::size_t r = 0; r < count; ++r) {
      if (!take_line(line)) return back(start);
      table.append(line).push_back('\n');
    }
    // Taken before the end line is read, because take_line moves at_ past the bytes the digest
    // stands for.
    const std::string_view block = text_.substr(start, at_ - start);
    std::size_t digest = 0;
    if (!take_line(line) || !starts(line, "end " + std::to_string(index) + ' ', digest) ||
        digest != report::digest_bytes(report::kEmptyDigest, block)) {
      return back(start);
    }
    // The rows are parsed only after the digest has matched, so a block cut short is dropped
    // quietly instead of raising a parse error.
    rows.rows = read_table(table);
    return true;
  }

  std::size_t at() const { return at_; }

 private:
  bool back(std::size_t start) {
    at_ = start;
    return false;
  }

  // A whole line, its LF taken.
  bool take_line(std::string_view& line) {
    const std::size_t end = text_.find('\n', at_);
    // Text without a final line feed is what a kill in mid-write leaves, and does not count as a
    // line.
    if (end == std::string_view::npos) return false;
    line = text_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }

  // `line` is `head` and then a number, which goes to `value`.
  template <class Number>
  static bool starts(std::string_view line, const std::string& head, Number& value) {
    if (!line.starts_with(head)) return false;
    const char* first = line.data() + head.size();
    const char* last = line.data() + line.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // The number must reach the end of the line, so "12x" and an empty number are both refused.
    return ec == std::errc() && end == last;
  }

  static std::vector<files::ResultRow> read_table(std::string& table) {
    // The stream reads directly from `table`, which therefore has to stay alive and unchanged
    // until fclose.
    std::FILE* memory = fmemopen(table.data(), table.size(), "rb");
    if (memory == nullptr) throw std::bad_alloc();
    try {
      files::InputFile input(kJournalFileName, memory);
      std::vector<files::ResultRow> rows = files::read_results(input, numeric::Precision::kDouble);
      std::fclose(memory);
      return rows;
    } catch (...) {
      std::fclose(memory);
      throw;
    }
  }

  std::string_view text_;
  std::size_t at_;
};

std::string whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw files::InputError(path + ": not found: there is no stopped run here to resume");
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw files::InputError(path + ": cannot be read: " + std::strerror(errno));
  // An empty file gives an empty string, which resume then refuses because the run's line is
  // absent.
  return text.str();
}

}  // namespace

Journal Journal::start(const std::string& path, const std::string& run_line) {
  Journal journal(report::OutputFile::create(path));
  journal.file_.write(run_line + '\n');
  // Synced at once, so that a run stopped before its first pair ends still leaves a journal that
  // can be resumed.
  journal.file_.sync();
  return journal;
}

Journal Journal::resume(const std::string& path, const std::string& run_line,
                        std::vector<PairRows>& finished) {
  const std::string text = whole_file(path);
  const std::string first = run_line + '\n';
  // The line feed is part of the comparison, so a first line that was cut short, or that merely
  // begins with this run's line, does not match.
  if (!text.starts_with(first)) {
    throw files::InputError(path +
                            ": not the journal of this run; --resume needs the same series file "
                            "and options");
  }
  BlockReader reader(text, first.size());
  finished.clear();
  PairRows rows;
  while (reader.next(static_cast<int>(finished.size()), rows)) finished.push_back(std::move(rows));
  // The first line and the whole blocks after it. Their length and digest let the output file go
  // on as if it had written them itself.
  const std::string_view kept = std::string_view(text).substr(0, reader.at());
  return Journal(report::OutputFile::resume(path, static_cast<std::int64_t>(kept.size()),
                                            report::digest_bytes(report::kEmptyDigest, kept)));
}

void Journal::add(const std::string& block) {
  file_.write(block);
  const auto now = std::chrono::steady_clock::now();
  // The clock is read only when a block arrives. With blocks at 30, 60 and 90 ms after the start,
  // the one at 60 flushes and the one at 90 waits. A sync resets both times, as it makes a
  // separate flush needless.
  if (now - last_sync_ >= std::chrono::milliseconds(500)) {
    file_.sync();
    last_sync_ = last_flush_ = now;
  } else if (now - last_flush_ >= std::chrono::milliseconds(50)) {
    file_.flush();
    last_flush_ = now;
  }
}

void Journal::finish() {
  file_.sync();
  file_.close();
}

}  // namespace pairs
