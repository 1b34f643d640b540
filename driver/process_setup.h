// What the process needs before a run can go unattended: the standard
// streams, a console that may go away, and a stop asked for by a signal.
#pragma once

#include <atomic>

namespace driver {

// Opens any of descriptors 0, 1 and 2 that is closed on /dev/null, so that no
// output file is given a standard stream's number; ignores SIGPIPE, so that
// a console that closes never stops the run; and records SIGINT and SIGTERM
// in stop_signal() instead of ending the process at once. A second signal
// ends the process the usual way.
void prepare_process();

// The signal that asked the run to stop, or 0.
const std::atomic<int>& stop_signal();

// The name of a stop signal, "SIGINT" or "SIGTERM".
const char* signal_name(int signal);

}  // namespace driver
