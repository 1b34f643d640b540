// The periods left out of a sample with a missing value.
#include "prepare/missing_rows.h"

#include <algorithm>

#include "files/input_file.h"

namespace prepare {

// Walks the sample beside its list of omitted records to collect the rest, and words a warning
// when that list is not empty. Only the next omitted record is compared, so the list must rise
// without repeats inside the range: 3 to 7 without 4 and 6 gives 3, 5, 7.
std::vector<int> kept_records(const SampleRange& range) {
  std::vector<int> records;
  // A negative count cast to size_t would ask for an enormous reserve.
  records.reserve(static_cast<std::size_t>(std::max(range.n(), 0)));
  auto omitted = range.omitted.begin();
  for (int r = range.first; r <= range.last; ++r) {
    if (omitted != range.omitted.end() && *omitted == r) {
      ++omitted;
    } else {
      records.push_back(r);
    }
  }
  return records;
}

std::optional<std::string> omitted_warning(const SampleRange& range) {
  if (range.omitted.empty()) return std::nullopt;
  return "--missing omit left out " +
         files::counted(static_cast<int>(range.omitted.size()), "period") +
         " with a missing value in the regression; the data file holds the others one after "
         "the other, so the lags the bootstrap regenerates run across the gaps";
}

}  // namespace prepare
