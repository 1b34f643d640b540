// What the console shows of a run over the pairs as they finish.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "report/time_left.h"

namespace pairs {

// A line on `out` for each finished pair, in the pairs' order, handed on at
// most every 100 ms and at the end; or, when
// `err` is a terminal, one progress line there, rewritten in place at most
// five times a second with the count and the time left, and cleared at the
// end, so that the terminal keeps nothing of it. Writes that fail are let go:
// the console never stops the run.
class Progress {
 public:
  Progress(int total, int done_before, std::FILE* out, std::FILE* err);

  void pair_finished(int index, const std::string& dependent, const std::string& cause);
  void finish();

 private:
  void show_count();

  int total_;
  int done_before_;
  int done_ = 0;
  std::FILE* out_;
  std::FILE* err_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_{};  // the last line handed on
};

using report::time_left_text;

}  // namespace pairs
