// The tally of checked comparisons.
#include "driver/comparison_tally.h"

#include <cstdio>
#include <cstdlib>

#include "engine/comparison_check.h"

namespace driver {

void write_comparison_tally() {
  // Without the checks the function returns here, before it looks at the environment.
  if constexpr (!engine::kCheckComparisons) return;
  const char* path = std::getenv("QUORVANTELIS_COMPARISON_TALLY");
  if (path == nullptr) return;
  const engine::ComparisonTally t = engine::checked_comparisons();
  // Opening with "w" empties the file, so a later call replaces the tally instead of adding to it.
  // A path that cannot be opened is passed over silently.
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  std::fprintf(file, "split %ld %ld\norder %ld %ld\nmean %ld %ld\nusual %ld %ld\n", t.split,
               t.split_decided, t.order, t.order_decided, t.mean, t.mean_decided, t.usual,
               t.usual_decided);
  std::fclose(file);
}

}  // namespace driver
