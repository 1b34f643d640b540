// What the process needs before a run can go unattended: the standard
// streams, a console that may go away, and a stop asked for by a signal.
#pragma once

#include <atomic>
#include <string_view>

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

// For a process that may be killed moments after a stop signal (Open MPI
// sends the ranks of a job SIGKILL a few milliseconds after SIGTERM): the
// signal handler itself writes the stop's line on standard error, from the
// place last set, and the run's end then does not write it again. The line
// starts with `program`'s name, which must live as long as the process.
void tell_stop_at_once(const char* program = "quorvantelis");
// Where the run is, as the stop's line says it after "stopped by SIGTERM ".
// Called as the run moves on (a few times a window), never from a handler.
void set_stop_place(std::string_view where);
// Past the last point where a stop can be acted on: a signal then writes
// no line, and the run finishes.
void clear_stop_place();
// Whether the handler has written the stop's line.
bool stop_told();

}  // namespace driver
