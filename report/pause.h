// The console pause, by which a numerical routine reports trouble.
#pragma once

#include <string_view>

namespace report {

// Writes `message` as one console line. On a terminal it then waits for the
// user to press Enter; otherwise (a batch job, a pipe, a file) the run goes
// on at once, as it does when standard input is at its end.
void pause(std::string_view message);

// How many pauses this process has met, for the warning at the end of a run.
int pauses_met();

}  // namespace report
