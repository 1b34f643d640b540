// Stating a run's hypothesis and design in the words each program shows.
#include "files/run_description.h"

#include "files/input_file.h"

namespace files {

// The separator goes in front of a name, so it depends on that name's place: of three, the second
// (i = 1) gets ", " and the third (i + 1 == 3) " and ". An empty list gives an empty text.
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// Exactly one cause takes the singular verb; the number of names decides it, not what they hold.
std::string null_hypothesis(const std::string& dependent, const std::vector<std::string>& causes) {
  const char* verb = causes.size() == 1 ? " does not" : " do not";
  return "H0: " + listed(causes) + verb + " Granger-cause " + dependent;
}

const char* bootstrap_kind(bool wild) { return wild ? "wild" : "ordinary"; }

std::string rolling_windows(int length) {
  return "rolling windows of " + counted(length, "period");
}

std::string augmentation_words(int lags) {
  return counted(lags, "augmentation lag") + " of each series, kept and never tested";
}

}  // namespace files
