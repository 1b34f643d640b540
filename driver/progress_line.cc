// Showing and clearing the progress line.
#include "driver/progress_line.h"

#include <string>

#include <unistd.h>

#include "report/time_left.h"

namespace driver {

ProgressLine::ProgressLine(std::FILE* err) : err_(err), terminal_(::isatty(::fileno(err)) == 1) {}

void ProgressLine::set_samples(int samples, int done) {
  samples_ = samples;
  done_before_ = done;
}

void ProgressLine::at_generated_sample(int window, int r, int total) {
  show(window, total > 0 ? static_cast<double>(r) / total : 0.0, false);
}

void ProgressLine::sample_finished(int window) {
  ++done_;
  show(window + 1, 0.0, true);
}

// The time left is the time this process took per sample, the share of the
// sample under way counted, times the samples left.
void ProgressLine::show(int window, double share_of_sample, bool now) {
  if (!terminal_) return;
  const auto time = std::chrono::steady_clock::now();
  if (!now && time - shown_ < std::chrono::milliseconds(200)) return;
  if (done_before_ + done_ >= samples_) return;
  shown_ = time;
  // The console's lines on standard output come first, whole.
  std::fflush(stdout);
  const double worked = done_ + share_of_sample;
  const double elapsed = std::chrono::duration<double>(time - start_).count();
  const double left = samples_ - done_before_ - worked;
  const std::string where =
      window == 0 ? std::string("the full sample")
                  : "window " + std::to_string(window) + " of " + std::to_string(samples_ - 1);
  const std::string time_left =
      worked > 0 ? ", " + report::time_left_text(elapsed / worked * left) + " left" : "";
  std::fprintf(err_, "\r\033[Kquorvantelis: %s, %d of %d samples done%s", where.c_str(),
               done_before_ + done_, samples_, time_left.c_str());
  std::fflush(err_);
  shown_any_ = true;
}

void ProgressLine::finish() {
  if (!shown_any_) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  shown_any_ = false;
}

}  // namespace driver
