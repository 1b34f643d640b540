// Tallying the own fits' findings and the warnings they give.
#include "driver/fit_findings.h"

#include <bit>

namespace driver {
namespace {

// A count of 1 takes `one`; 0 and the rest take `many`: "1 sample", "3 samples".
std::string count_of(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

constexpr const char* kWarning = "quorvantelis: warning: ";

// Samples 3 and first 2 give " in 3 samples, first in window 2".
std::string in_samples(std::int64_t samples, std::int64_t first) {
  return " in " + count_of(samples, "sample", "samples") + ", first in " +
         sample_name(static_cast<int>(first));
}

}  // namespace

// Starts at 1 because names[0] is the dependent variable's, and ends at 64 because the mask has 64
// bits and a wider shift is undefined. Mask 5 (binary 101) picks names[1] and names[3].
std::string aliased_column_names(std::uint64_t columns, std::span<const std::string> names) {
  std::string text;
  for (std::size_t j = 1; j < names.size() && j <= 64; ++j) {
    if ((columns >> (j - 1) & 1u) == 0) continue;
    if (!text.empty()) text += ' ';
    const std::string& name = names[j];
    // For a name of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so nothing
    // is appended.
    text += name.substr(0, name.find_last_not_of(' ') + 1);
  }
  return text;
}

std::string sample_name(int sample) {
  return sample == 0 ? "the full sample" : "window " + std::to_string(sample);
}

// A zero count leaves the tally as it was, so callers can pass every sample. `first` is the first
// one added with a finding, in call order: add(0, 0), add(3, 2), add(5, 1) leave samples 2, first
// 3, things 3.
void FitFindingsTally::Kind::add(int sample, std::int64_t count) {
  if (count == 0) return;
  if (samples++ == 0) first = sample;
  things += count;
}

void FitFindingsTally::add(int sample, const engine::OwnFitFindings& f) {
  exact_.add(sample, f.exact_fit ? 1 : 0);
  aliased_.add(sample, std::popcount(f.aliased_columns));
  // The union over the samples: a column aliased in two of them is named once in the warning,
  // though aliased_.things counts it twice.
  aliased_columns_ |= f.aliased_columns;
  no_cause_.add(sample, f.no_causing_column ? 1 : 0);
  // Has to come before unformed_splits_.add below, which raises `samples`; after it this test
  // would fail for the very sample whose tau and part are wanted.
  if (unformed_splits_.samples == 0 && !f.unformed_taus.empty()) {
    first_unformed_tau_ = f.unformed_taus.front();
    first_unformed_part_ = f.first_unformed_part;
  }
  unformed_splits_.add(sample, static_cast<std::int64_t>(f.unformed_taus.size()));
  unformed_horizons_.add(sample, std::popcount(f.unformed_horizons));
}

// Lines come in a fixed order of kinds, not in the order found; a run without findings gives an
// empty vector.
std::vector<std::string> FitFindingsTally::warning_lines(std::span<const std::string> names) const {
  std::vector<std::string> lines;
  if (exact_.samples > 0) {
    lines.push_back(std::string(kWarning) + "the unrestricted model fits exactly (no residual)" +
                    in_samples(exact_.samples, exact_.first) +
                    ": its F statistics there are 0/0 or rounding noise");
  }
  if (aliased_.samples > 0) {
    lines.push_back(
        std::string(kWarning) +
        "aliased columns (collinear with the columns before them) dropped from the fits" +
        in_samples(aliased_.samples, aliased_.first) + ": " +
        aliased_column_names(aliased_columns_, names));
  }
  if (no_cause_.samples > 0) {
    lines.push_back(std::string(kWarning) + "every causing column is aliased" +
                    in_samples(no_cause_.samples, no_cause_.first) +
                    ": nothing is tested there, and its statistics are NaN");
  }
  if (unformed_splits_.samples > 0) {
    const std::string part =
        first_unformed_part_ == 1 ? "observations 1 to tau" : "observations tau+1 to n";
    lines.push_back(std::string(kWarning) + "F(tau) not formed at " +
                    count_of(unformed_splits_.things, "split point", "split points") +
                    in_samples(unformed_splits_.samples, unformed_splits_.first) + " at tau " +
                    std::to_string(first_unformed_tau_) + " (" + part +
                    "): a part's fit has an aliased column; the order statistics and the mean "
                    "use the split points formed");
  }
  if (unformed_horizons_.samples > 0) {
    lines.push_back(std::string(kWarning) + "MSE-F not formed for " +
                    count_of(unformed_horizons_.things, "horizon", "horizons") +
                    in_samples(unformed_horizons_.samples, unformed_horizons_.first) +
                    ": a forecast's fit has an aliased column");
  }
  return lines;
}

// Five kinds of three numbers, then three single ones, make the 18 that from_numbers expects. Both
// walk the members in the same order, so a change to one needs the same change in the other.
std::vector<std::int64_t> FitFindingsTally::to_numbers() const {
  std::vector<std::int64_t> numbers;
  for (const Kind* k : {&exact_, &aliased_, &no_cause_, &unformed_splits_, &unformed_horizons_}) {
    numbers.insert(numbers.end(), {k->samples, k->first, k->things});
  }
  // The mask goes through a signed number: with bit 63 set it is stored as negative, and the cast
  // in from_numbers brings back the same bits.
  numbers.insert(numbers.end(), {static_cast<std::int64_t>(aliased_columns_), first_unformed_tau_,
                                 first_unformed_part_});
  return numbers;
}

bool FitFindingsTally::from_numbers(const std::vector<std::int64_t>& numbers, FitFindingsTally& t) {
  // A list of another length is refused before `t` is touched.
  if (numbers.size() != 18) return false;
  std::size_t at = 0;
  for (Kind* k :
       {&t.exact_, &t.aliased_, &t.no_cause_, &t.unformed_splits_, &t.unformed_horizons_}) {
    k->samples = numbers[at++];
    k->first = numbers[at++];
    k->things = numbers[at++];
  }
  t.aliased_columns_ = static_cast<std::uint64_t>(numbers[at++]);
  t.first_unformed_tau_ = numbers[at++];
  t.first_unformed_part_ = numbers[at++];
  return true;
}

}  // namespace driver
