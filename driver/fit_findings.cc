// Tallying the own fits' findings and the warnings they give.
#include "driver/fit_findings.h"

namespace driver {
namespace {

std::string count_of(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string sample_name(int sample) {
  return sample == 0 ? "the full sample" : "window " + std::to_string(sample);
}

void FitFindingsTally::add(int sample, const engine::OwnFitFindings& findings) {
  if (findings.exact_fit) {
    if (exact_samples_++ == 0) first_exact_sample_ = sample;
  }
  if (findings.singular_whole_sample) {
    if (singular_whole_samples_++ == 0) first_singular_whole_sample_ = sample;
  }
  if (findings.singular_splits > 0) {
    if (singular_samples_++ == 0) {
      first_singular_sample_ = sample;
      first_singular_tau_ = findings.first_singular_tau;
      first_singular_part_ = findings.first_singular_part;
    }
    singular_splits_ += findings.singular_splits;
  }
}

std::vector<std::string> FitFindingsTally::warning_lines() const {
  std::vector<std::string> lines;
  if (exact_samples_ > 0) {
    lines.push_back("quorvantelis: warning: the unrestricted model fits exactly (no residual) in " +
                    count_of(exact_samples_, "sample", "samples") + ", first in " +
                    sample_name(static_cast<int>(first_exact_sample_)) +
                    ": its F statistics there are 0/0 or rounding noise");
  }
  if (singular_whole_samples_ > 0) {
    lines.push_back("quorvantelis: warning: a fit of the whole sample is singular (an exact zero "
                    "pivot) in " + count_of(singular_whole_samples_, "sample", "samples") +
                    ", first in " + sample_name(static_cast<int>(first_singular_whole_sample_)) +
                    ": some regressor is collinear with the others");
  }
  if (singular_samples_ > 0) {
    const std::string part = first_singular_part_ == 1 ? "observations 1 to tau" : "observations tau+1 to n";
    lines.push_back("quorvantelis: warning: a part of a split is singular (an exact zero pivot) at " +
                    count_of(singular_splits_, "split point", "split points") + " in " +
                    count_of(singular_samples_, "sample", "samples") + ", first in " +
                    sample_name(static_cast<int>(first_singular_sample_)) + " at tau " +
                    std::to_string(first_singular_tau_) + " (" + part +
                    "): some regressor is collinear with the others there");
  }
  return lines;
}

std::vector<std::int64_t> FitFindingsTally::to_numbers() const {
  return {exact_samples_,         first_exact_sample_, singular_whole_samples_,
          first_singular_whole_sample_, singular_samples_, singular_splits_,
          first_singular_sample_, first_singular_tau_, first_singular_part_};
}

bool FitFindingsTally::from_numbers(const std::vector<std::int64_t>& numbers,
                                    FitFindingsTally& t) {
  if (numbers.size() != 9) return false;
  t.exact_samples_ = numbers[0];
  t.first_exact_sample_ = numbers[1];
  t.singular_whole_samples_ = numbers[2];
  t.first_singular_whole_sample_ = numbers[3];
  t.singular_samples_ = numbers[4];
  t.singular_splits_ = numbers[5];
  t.first_singular_sample_ = numbers[6];
  t.first_singular_tau_ = numbers[7];
  t.first_singular_part_ = numbers[8];
  return true;
}

}  // namespace driver
