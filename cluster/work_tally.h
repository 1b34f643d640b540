// What each rank of a distributed run did, for checking the hand-out.
#pragma once

#include <string>
#include <vector>

namespace cluster {

// `lines`, each ended by a line end, into the file that
// QUORVANTELIS_WORK_TALLY names; nothing when it names none. Throws
// report::OutputError when the file cannot be written.
void write_work_tally(const std::vector<std::string>& lines);

}  // namespace cluster
