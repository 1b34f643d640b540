// The run's progress on a terminal: one line on standard error, rewritten in place.
#pragma once

#include <chrono>
#include <cstdio>

namespace driver {

// When `err` is a terminal, one line "quorvantelis: window N of M, S of T
// samples done, TIME left" (the full sample before the windows), rewritten at
// most five times a second and cleared by finish(), so that the terminal
// keeps nothing of it and the console lines on standard output are those of
// a run without it. Otherwise it writes nothing. Writes that fail are let
// go: the progress line never stops the run.
class ProgressLine {
 public:
  explicit ProgressLine(std::FILE* err);

  // The run tests `samples` samples in all (the full sample and the
  // windows), of which `done` were finished before this process started.
  void set_samples(int samples, int done);
  // Generated sample `r` of `total` of sample `window` (0: the full sample).
  void at_generated_sample(int window, int r, int total);
  void sample_finished(int window);
  void finish();

 private:
  void show(int window, double share_of_sample, bool now);

  std::FILE* err_;
  bool terminal_;
  bool shown_any_ = false;
  int samples_ = 1;
  int done_before_ = 0;
  int done_ = 0;  // by this process
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_{};
};

}  // namespace driver
