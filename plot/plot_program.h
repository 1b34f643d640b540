// quorvantelis-plot as a function: the arguments in, the exit status out.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace plot {

// The exit statuses.
inline constexpr int kPlotDone = 0;
inline constexpr int kPlotInputError = 2;
inline constexpr int kPlotOutputError = 3;
inline constexpr int kPlotOutOfMemory = 4;

// Runs the program on `args` (without the program's name): help and version
// to `out`, a failure as one line "quorvantelis-plot: ..." to `err`.
int run_plot(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The program's version, set in the build.
extern const char* const kPlotVersion;

}  // namespace plot
