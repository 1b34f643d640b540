// The console pause, by which a numerical routine reports trouble and waits.
#pragma once

#include <string_view>

namespace report {

// Writes `message` as one console line and waits for the user to press Enter.
// With standard input at its end (a batch job) the run goes on at once.
void pause(std::string_view message);

}  // namespace report
