// Standard streams and signals.
#include "driver/process_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace driver {
namespace {

std::atomic<int> requested_stop{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void record_stop(int signal) { requested_stop.store(signal, std::memory_order_relaxed); }

void open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free descriptor is the closed one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) close(opened);
  }
}

void catch_stop_signal(int signal) {
  struct sigaction action = {};
  action.sa_handler = record_stop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void prepare_process() {
  open_closed_standard_streams();
  std::signal(SIGPIPE, SIG_IGN);
  catch_stop_signal(SIGINT);
  catch_stop_signal(SIGTERM);
}

const std::atomic<int>& stop_signal() { return requested_stop; }

const char* signal_name(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

}  // namespace driver
