// The MPI side of the messages between ranks.
#include "cluster/channel.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "driver/exit_status.h"

namespace cluster {

// Carries byte messages between ranks by nonblocking sends and polled receives, with a blocking
// broadcast from rank 0 that every rank must join. A sent message is copied into a slot of
// outgoing_, whose request stays non-null while MPI may still read the bytes. Both send and
// receive begin by testing the pending slots, so finished ones become reusable along the way.
struct Channel::Outgoing {
  std::vector<char> bytes;
  MPI_Request request = MPI_REQUEST_NULL;
};

Channel::Channel() {
  // Errors come back as codes, so that a failing rank ends with a message
  // of ours rather than MPI's abort.
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  check(MPI_Comm_rank(MPI_COMM_WORLD, &rank_), "MPI_Comm_rank");
  check(MPI_Comm_size(MPI_COMM_WORLD, &size_), "MPI_Comm_size");
}

Channel::~Channel() {
  for (auto& out : outgoing_) {
    if (out->request != MPI_REQUEST_NULL) MPI_Request_free(&out->request);
  }
}

void Channel::check(int code, const char* call) const {
  if (code == MPI_SUCCESS) return;
  char text[MPI_MAX_ERROR_STRING];
  int length = 0;
  MPI_Error_string(code, text, &length);
  throw driver::RunStopped{driver::kClusterFailure,
                           "rank " + std::to_string(rank_) + ": " + call +
                               " failed: " + std::string(text, static_cast<std::size_t>(length))};
}

void Channel::broadcast(std::vector<char>& bytes) {
  unsigned long size = bytes.size();
  // The size goes first so that the other ranks can make room. MPI counts are ints, so
  // 3,000,000,000 bytes travel as pieces of 2,147,483,647 and 852,516,353.
  check(MPI_Bcast(&size, 1, MPI_UNSIGNED_LONG, 0, MPI_COMM_WORLD), "MPI_Bcast");
  bytes.resize(size);
  for (unsigned long at = 0; at < size; at += INT_MAX) {
    const int piece = static_cast<int>(std::min<unsigned long>(size - at, INT_MAX));
    check(MPI_Bcast(bytes.data() + at, piece, MPI_BYTE, 0, MPI_COMM_WORLD), "MPI_Bcast");
  }
}

void Channel::reap_sends() {
  for (auto& out : outgoing_) {
    if (out->request == MPI_REQUEST_NULL) continue;
    int done = 0;
    // A completed test sets the request to MPI_REQUEST_NULL, which is what marks the slot free for
    // send.
    check(MPI_Test(&out->request, &done, MPI_STATUS_IGNORE), "MPI_Test");
  }
}

void Channel::send(int to, Tag tag, std::span<const char> bytes) {
  reap_sends();
  auto free = std::find_if(outgoing_.begin(), outgoing_.end(),
                           [](const auto& out) { return out->request == MPI_REQUEST_NULL; });
  if (free == outgoing_.end()) {
    outgoing_.push_back(std::make_unique<Outgoing>());
    free = outgoing_.end() - 1;
  }
  Outgoing& out = **free;
  // The copy lets the caller refill its own buffer as soon as send returns.
  out.bytes.assign(bytes.begin(), bytes.end());
  check(MPI_Isend(out.bytes.data(), static_cast<int>(out.bytes.size()), MPI_BYTE, to,
                  static_cast<int>(tag), MPI_COMM_WORLD, &out.request),
        "MPI_Isend");
}

bool Channel::receive(Incoming& message) {
  reap_sends();
  int arrived = 0;
  MPI_Status status;
  check(MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status), "MPI_Iprobe");
  if (!arrived) return false;
  int size = 0;
  check(MPI_Get_count(&status, MPI_BYTE, &size), "MPI_Get_count");
  message.bytes.resize(static_cast<std::size_t>(size));
  // Source and tag come from the probe, so this takes the very message whose size was measured.
  check(MPI_Recv(message.bytes.data(), size, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG,
                 MPI_COMM_WORLD, MPI_STATUS_IGNORE),
        "MPI_Recv");
  message.from = status.MPI_SOURCE;
  message.tag = static_cast<Tag>(status.MPI_TAG);
  quiet_pauses_ = 0;
  return true;
}

// Shift 6 gives 128 microseconds and shift 7 gives 256, cut to 200; capping the shift keeps it
// from overflowing in a long silence.
void Channel::pause() {
  // 2, 4, 8 ... microseconds, up to 200: a rank waiting for work wakes
  // often enough not to leave its threads idle for long.
  const long micros = std::min(2L << std::min(quiet_pauses_, 7L), 200L);
  ++quiet_pauses_;
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

void Channel::complete_sends() {
  for (auto& out : outgoing_) {
    // A slot already reaped holds a null request, for which MPI_Wait returns at once.
    check(MPI_Wait(&out->request, MPI_STATUS_IGNORE), "MPI_Wait");
  }
}

}  // namespace cluster
