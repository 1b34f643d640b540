// Standard streams and signals.
#include "driver/process_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace driver {
namespace {

std::atomic<int> requested_stop{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// The stop's line written from the handler: the place in one of two
// buffers, the other one filled while the handler may read this one.
constexpr std::size_t kPlaceCapacity = 400;
struct StopPlace {
  char text[kPlaceCapacity];
  std::size_t length = 0;
};
StopPlace places[2];
std::atomic<int> current_place{-1};
std::atomic<bool> tell_at_once{false};
// The program that names itself at the start of the stop's line.
std::atomic<const char*> program_name{"quorvantelis"};
std::atomic<bool> told{false};

void append(char* line, std::size_t& length, const char* text, std::size_t size) {
  const std::size_t room = kPlaceCapacity + 64 - length;
  const std::size_t taken = size < room ? size : room;
  std::memcpy(line + length, text, taken);
  length += taken;
}

// Only async-signal-safe calls: memcpy, strlen and write.
void write_stop_line(int signal) {
  const int at = current_place.load(std::memory_order_acquire);
  if (at < 0 || told.exchange(true)) return;
  char line[kPlaceCapacity + 64];
  std::size_t length = 0;
  const char* name = signal == SIGINT ? "SIGINT" : "SIGTERM";
  const char* program = program_name.load(std::memory_order_relaxed);
  append(line, length, program, std::strlen(program));
  append(line, length, ": stopped by ", 13);
  append(line, length, name, std::strlen(name));
  append(line, length, " ", 1);
  append(line, length, places[at].text, places[at].length);
  append(line, length, "\n", 1);
  for (std::size_t done = 0; done < length;) {
    const ssize_t wrote = ::write(2, line + done, length - done);
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

void record_stop(int signal) {
  requested_stop.store(signal, std::memory_order_relaxed);
  if (tell_at_once.load(std::memory_order_relaxed)) write_stop_line(signal);
}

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
  // A file-size limit then makes the write fail with EFBIG, which the output
  // files report with their names, instead of killing the process unheard.
  std::signal(SIGXFSZ, SIG_IGN);
  catch_stop_signal(SIGINT);
  catch_stop_signal(SIGTERM);
}

const std::atomic<int>& stop_signal() { return requested_stop; }

const char* signal_name(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

void tell_stop_at_once(const char* program) {
  program_name.store(program);
  tell_at_once.store(true);
}

void set_stop_place(std::string_view where) {
  const int next = current_place.load() == 0 ? 1 : 0;
  StopPlace& place = places[next];
  place.length = std::min(where.size(), kPlaceCapacity);
  std::memcpy(place.text, where.data(), place.length);
  current_place.store(next, std::memory_order_release);
}

void clear_stop_place() { current_place.store(-1, std::memory_order_release); }

bool stop_told() { return told.load(); }

}  // namespace driver
