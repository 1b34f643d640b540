// Comparing every rank's build with rank 0's.
#include "cluster/same_build.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "cluster/messages.h"
#include "driver/exit_status.h"
#include "driver/process_setup.h"
#include "driver/run.h"

namespace cluster {
namespace {

// The next message that comes. Nothing has been read or written yet, so a
// signal leaves nothing to close.
void receive_next(Channel& channel, Incoming& message, const std::atomic<int>& stop) {
  // Settles whether the ranks run the same build. Rank 0 broadcasts its fingerprint, collects one
  // answer from each other rank and sends them all the same verdict; the others answer and wait
  // for it. A message that cannot be read becomes the text of a difference instead of an
  // exception, so the exchange still reaches its verdict. The waits poll the channel through one
  // helper, which looks at the stop signal whenever no message is there.
  while (!channel.receive(message)) {
    if (const int signal = stop.load(); signal != 0) {
      if (channel.rank() != 0) std::_Exit(128 + signal);
      throw driver::RunInterrupted{signal,
                                   "while the ranks compared their builds; nothing to resume"};
    }
    channel.pause();
  }
}

// How this rank's build differs from rank 0's; empty when it does not.
std::string difference_from_rank_0(std::span<const char> bytes, const BuildFingerprint& mine) {
  try {
    return differences(mine, read_fingerprint(bytes));
  } catch (const MessageError& error) {
    return std::string("rank 0's fingerprint cannot be read (") + error.what() + ")";
  }
}

// What a rank's answer tells of how its build differs; empty when it does not.
std::string difference_told(const Incoming& message) {
  // Only a kBuild message with an empty text counts as the same build; every other outcome gives a
  // text that is not empty.
  try {
    switch (message.tag) {
      case Tag::kBuild: return read_difference(message.bytes);
      case Tag::kFailed:
        return "it cannot take rank 0's fingerprint (" + read_failure(message.bytes).reason + ")";
      default: return "it answered rank 0's fingerprint with a message of another kind";
    }
  } catch (const MessageError& error) {
    return std::string("its answer cannot be read (") + error.what() + ")";
  }
}

// Rank 0: every other rank's difference, by rank (index 0 unused).
std::vector<std::string> gather_differences(Channel& channel, const std::atomic<int>& stop) {
  // The optional tells a rank that has not answered from one that answered with an empty text,
  // which means no difference.
  std::vector<std::optional<std::string>> told(static_cast<std::size_t>(channel.size()));
  Incoming message;
  // Counts the ranks still to answer: 3 at first for a channel of 4, and none for a channel of 1,
  // which skips the loop.
  for (int missing = channel.size() - 1; missing > 0;) {
    receive_next(channel, message, stop);
    std::optional<std::string>& difference = told[static_cast<std::size_t>(message.from)];
    // A rank's later messages, if any, are of no use here.
    if (message.from == 0 || difference) continue;
    difference = difference_told(message);
    --missing;
  }
  std::vector<std::string> differences(told.size());
  // The loop above ends only when every slot from 1 on is filled, so each of these holds a value.
  for (std::size_t r = 1; r < told.size(); ++r) differences[r] = *told[r];
  return differences;
}

// Messages of other kinds are dropped, and a repeated goodbye is not counted, so `missing` counts
// ranks and not messages.
void await_goodbyes(Channel& channel, const std::atomic<int>& stop) {
  std::vector<bool> said_bye(static_cast<std::size_t>(channel.size()));
  Incoming message;
  for (int missing = channel.size() - 1; missing > 0;) {
    receive_next(channel, message, stop);
    if (message.tag != Tag::kBye || said_bye[static_cast<std::size_t>(message.from)]) continue;
    said_bye[static_cast<std::size_t>(message.from)] = true;
    --missing;
  }
}

BuildCheck check_as_rank_0(Channel& channel, const BuildFingerprint& mine,
                           const std::atomic<int>& stop) {
  std::vector<char> bytes;
  write_fingerprint(bytes, mine);
  channel.broadcast(bytes);
  const std::vector<std::string> told = gather_differences(channel, stop);
  // The search skips the unused index 0 and stops at the lowest rank that differs. With texts at
  // ranks 2 and 3, the reason names rank 2.
  const auto different =
      std::find_if(told.begin() + 1, told.end(), [](const std::string& d) { return !d.empty(); });
  const bool same = different == told.end();
  // Ranks that match are told to stop as well, since one different build ends the run for all.
  for (int r = 1; r < channel.size(); ++r) channel.send(r, same ? Tag::kGo : Tag::kStop, {});
  // Goodbyes are awaited only after kStop, because a rank that is told to go on sends none.
  if (!same) await_goodbyes(channel, stop);
  channel.complete_sends();
  if (same) return {};
  return {false, "rank " + std::to_string(different - told.begin()) +
                     " is a different build: " + *different};
}

BuildCheck check_as_other_rank(Channel& channel, const BuildFingerprint& mine,
                               const std::atomic<int>& stop) {
  std::vector<char> bytes;
  channel.broadcast(bytes);
  std::vector<char> out;
  write_difference(out, difference_from_rank_0(bytes, mine));
  channel.send(0, Tag::kBuild, out);
  Incoming message;
  // Anything else that arrives before the verdict is dropped.
  do {
    receive_next(channel, message, stop);
  } while (message.tag != Tag::kGo && message.tag != Tag::kStop);
  const bool same = message.tag == Tag::kGo;
  // Sent only on a stop, when rank 0 waits for it; after kGo it would be a stray message in the
  // run that follows.
  if (!same) channel.send(0, Tag::kBye, {});
  channel.complete_sends();
  return {same, ""};
}

}  // namespace

BuildCheck compare_builds(Channel& channel, const BuildFingerprint& mine,
                          const std::atomic<int>& stop) {
  return channel.rank() == 0 ? check_as_rank_0(channel, mine, stop)
                             : check_as_other_rank(channel, mine, stop);
}

void require_same_builds(Channel& channel, const BuildFingerprint& mine, bool& clean) {
  const BuildCheck check = compare_builds(channel, mine, driver::stop_signal());
  // Set before the throw below, so a difference in builds still leaves it true. If a signal makes
  // compare_builds throw, it keeps the value it had.
  clean = true;
  if (!check.same) throw driver::RunStopped{driver::kClusterFailure, check.reason};
}

}  // namespace cluster
