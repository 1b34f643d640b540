// quorvantelis-table's table of a test in memory.
#pragma once

#include <string>
#include <vector>

#include "embed/test_outcome.h"
#include "table/table_options.h"

namespace embed {

// The text quorvantelis-table prints in the folder of the test, in
// `format`, of `statistics` (empty: its default ones). Throws UserError of
// "quorvantelis-table" for a statistic no sample has.
std::string paper_table(const TestOutcome& outcome, table::Format format = table::Format::kCsv,
                        const std::vector<std::string>& statistics = {});

}  // namespace embed
