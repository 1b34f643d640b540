// A results table drawn only when no later report stands beside it.
#pragma once

#include <string>

namespace plot {

// The report quorvantelis writes beside its results table.
inline constexpr const char* kReportFileName = "quorvantelis.out";

// Throws files::InputError when the report in the folder of `results` was
// changed after the table: a run that stopped before its table may have
// left an earlier run's, which the chart would show as its own. Without
// either file there is nothing to compare, and nothing is thrown.
void check_not_older_than_report(const std::string& results);

}  // namespace plot
