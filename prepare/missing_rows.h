// The periods of a sample that --missing omit leaves, and what it tells of
// those it leaves out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "prepare/sample_range.h"

namespace prepare {

// The records of the sample's periods, in order: first..last but the
// omitted ones. The data file holds them one after the other.
std::vector<int> kept_records(const SampleRange& range);

// The warning that the sample leaves out periods, none when it leaves none:
// their count, and that the program, which reads the periods as consecutive,
// regenerates lags across the gaps.
std::optional<std::string> omitted_warning(const SampleRange& range);

}  // namespace prepare
