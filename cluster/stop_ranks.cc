// Stopping the other ranks and awaiting their goodbyes.
#include "cluster/stop_ranks.h"

#include <vector>

namespace cluster {

// Sends kStop to every other rank, then counts one kBye from each, dropping other kinds and
// repeated goodbyes. The signal is looked at in every round of the wait, so it ends the wait even
// while messages keep coming.
bool stop_other_ranks(Channel& channel, const std::atomic<int>& stop) {
  for (int r = 1; r < channel.size(); ++r) channel.send(r, Tag::kStop, {});
  std::vector<bool> said_bye(static_cast<std::size_t>(channel.size()));
  Incoming message;
  for (int missing = channel.size() - 1; missing > 0;) {
    if (stop.load() != 0) return false;
    if (!channel.receive(message)) {
      channel.pause();
      continue;
    }
    if (message.tag != Tag::kBye || message.from < 1 || message.from >= channel.size() ||
        said_bye[static_cast<std::size_t>(message.from)]) {
      continue;
    }
    said_bye[static_cast<std::size_t>(message.from)] = true;
    --missing;
  }
  channel.complete_sends();
  return true;
}

}  // namespace cluster
