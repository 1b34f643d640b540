// The messages of a distributed run over the pairs, as bytes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cluster/messages.h"
#include "files/series_csv.h"
#include "pairs/pair_test.h"
#include "pairs/pairs_run.h"

namespace pairs_cluster {

// What rank 0 broadcasts once it has read the series file and opened the
// journal, or when there is no run: its command line, from which every rank
// takes the options of the pairs' tests, and the file as read.
struct PairsStart {
  bool go = false;
  std::vector<std::string> arguments;  // argv, the program's name first
  files::SeriesTable table;
};
void write_pairs_start(std::vector<char>& out, const PairsStart& start);
PairsStart read_pairs_start(std::span<const char> bytes);

// Rank 0: the index of the pair to test.
void write_pair(std::vector<char>& out, int pair);
int read_pair(std::span<const char> bytes);

// A pair's rows as their bits, so that rank 0 writes what the rank found.
void write_pair_rows(std::vector<char>& out, int pair, const pairs::PairRows& rows);
// Reuses `rows`' storage.
int read_pair_rows(std::span<const char> bytes, pairs::PairRows& rows);

// A pair that could not be tested: the status and line, the pair not named.
void write_pair_failure(std::vector<char>& out, int pair, const pairs::PairFailure& failure);
int read_pair_failure(std::span<const char> bytes, pairs::PairFailure& failure);

}  // namespace pairs_cluster
