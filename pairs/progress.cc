// The console lines of a run over the pairs.
#include "pairs/progress.h"

#include <cmath>

#include <unistd.h>

namespace pairs {

// Reports each finished pair in one of two ways, fixed here by whether `err` is a terminal.
// Otherwise a line goes to `out` for each pair, with the flush held back to a time limit. On a
// terminal, one line is redrawn in place and erased by finish(), which is called after the last
// pair.
Progress::Progress(int total, int done_before, std::FILE* out, std::FILE* err)
    : total_(total),
      done_before_(done_before),
      out_(out),
      err_(err),
      terminal_(::isatty(fileno(err)) == 1) {}

void Progress::pair_finished(int index, const std::string& dependent, const std::string& cause) {
  ++done_;
  const auto now = std::chrono::steady_clock::now();
  if (!terminal_) {
    std::fprintf(out_, "finished pair %d of %d: %s -> %s\n", index + 1, total_, cause.c_str(),
                 dependent.c_str());
    if (now - shown_ >= std::chrono::milliseconds(100)) {
      shown_ = now;
      std::fflush(out_);
    }
    return;
  }
  // The last pair is shown whatever the time since the last redraw, so the count reaches the
  // total.
  if (now - shown_ >= std::chrono::milliseconds(200) || done_before_ + done_ == total_) {
    shown_ = now;
    show_count();
  }
}

void Progress::show_count() {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const int left = total_ - done_before_ - done_;
  // The pace counts only pairs of this run, not `done_before_`: 10 done in 20 s with 30 left gives
  // 60 s. pair_finished() raises `done_` first, so it is not zero here.
  const double seconds = elapsed / done_ * left;
  std::fprintf(err_, "\r\033[Kquorvantelis-pairs: %d of %d pairs, %s left", done_before_ + done_,
               total_, time_left_text(seconds).c_str());
  std::fflush(err_);
}

void Progress::finish() {
  std::fflush(out_);
  if (!terminal_ || done_ == 0) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
}

}  // namespace pairs
