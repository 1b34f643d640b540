// A rank other than 0 in a run over the pairs: it tests the pairs rank 0 hands it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cluster/channel.h"
#include "engine/cancel_token.h"
#include "pairs/command_line.h"
#include "pairs/panel_pairs.h"
#include "pairs/remote_pairs.h"
#include "prepare/series_panel.h"

namespace pairs_cluster {

// Waits for rank 0's start; if there is a run, reads the options from rank
// 0's command line and the panel from its table, says how many pairs it
// holds at once, and tests every pair it is sent, one a thread, with the
// PairTester of the one-process run, until told to stop. It reads and writes
// no file. A rank that cannot go on tells rank 0 why, and waits to be
// stopped; a pair that cannot be tested is told as that pair's failure.
class PairPeer {
 public:
  PairPeer(cluster::Channel& channel, const std::atomic<int>& stop);

  // The rank's exit status, 0 once stopped by rank 0; signal N ends the
  // process at once with status 128 + N.
  int serve();

 private:
  // Tests what comes until rank 0 says stop, then says goodbye.
  void start_testing();
  void test_pairs();
  void handle(const cluster::Incoming& message);
  // Sends the outcomes the threads have finished; whether there were any.
  bool send_outcomes();
  void fail(int status, const std::string& reason);

  cluster::Channel& channel_;
  const std::atomic<int>& stop_;
  pairs::PairsOptions options_;
  files::SeriesTable table_;
  pairs::PanelSeries series_;
  std::optional<prepare::SeriesPanel> panel_;
  int threads_ = 1;
  engine::CancelToken cancel_;  // the end of the rank's part
  std::mutex mutex_;            // waiting_ and finished_
  std::condition_variable arrived_;
  std::deque<int> waiting_;  // pairs sent, not yet taken by a thread
  std::vector<pairs::RemoteOutcome> finished_;
  bool failed_ = false;
  bool stopped_ = false;
  cluster::Incoming incoming_;
  std::vector<char> out_;
};

}  // namespace pairs_cluster
