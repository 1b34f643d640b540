// The journal of a run over the pairs: each finished pair's rows, kept as
// the pair ends, from which --resume goes on and the tables are made.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pairs/pair_test.h"
#include "report/output_file.h"

namespace pairs {

inline constexpr const char* kJournalFileName = "pairs.journal";

// The file starts with a line naming the run (its inputs and the options
// its rows depend on); each pair follows as a block of its rows between a
// line "pair I ROWS" and a line "end I DIGEST", the digest being that of
// the block's text before it. Pairs are written in their order; a kill
// leaves whole blocks and at most one cut short, which a resume cuts off.
// The blocks go to the system at most every 50 ms, and to the disk at most
// every half second and at the end: a pair lost by a stop is tested again.
class Journal {
 public:
  // A new journal at `path` for the run `run_line` names (one line of text).
  static Journal start(const std::string& path, const std::string& run_line);
  // The journal of a stopped run at `path`, with the rows of the pairs it
  // holds whole in `finished`, cut after them. Throws files::InputError when
  // there is none, or it is another run's (its first line is not
  // `run_line`).
  static Journal resume(const std::string& path, const std::string& run_line,
                        std::vector<PairRows>& finished);

  // The block of pair `index` and its rows, which any thread may form.
  static std::string block(int index, const PairRows& rows);
  // The block of the next pair.
  void add(const std::string& block);
  // The journal on the disk and closed.
  void finish();
  void close() { file_.close(); }

 private:
  explicit Journal(report::OutputFile file) : file_(std::move(file)) {}

  report::OutputFile file_;
  std::chrono::steady_clock::time_point last_sync_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_flush_ = last_sync_;
};

}  // namespace pairs
