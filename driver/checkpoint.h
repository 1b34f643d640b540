// The checkpoint of a run: what `--resume` needs to go on after the last
// finished window as if the run had never stopped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace driver {

inline constexpr const char* kCheckpointFileName = "quorvantelis.checkpoint";

// The size and digest of a file's bytes.
struct Fingerprint {
  std::int64_t bytes = 0;
  std::uint64_t digest = 0;
  bool operator==(const Fingerprint&) const = default;
};

// Reads the whole file in pieces. Throws InputError when it cannot.
Fingerprint fingerprint_file(const std::string& name);

// Written after the window file's header and after every finished window.
// The inputs must be the same bytes on resume; the outputs are cut back to
// the lengths they had, and the random stream is walked past the generated
// samples of the full sample and the finished windows.
struct Checkpoint {
  Fingerprint parameters;
  Fingerprint data;
  int windows_done = 0;
  Fingerprint report;
  Fingerprint window_file;
  Fingerprint results;
  int pauses = 0;
  // What the finished samples' own fits showed, as the run tallies it.
  std::vector<std::int64_t> findings;
};

// Replaces the checkpoint file as a whole (written aside, then renamed), so
// that a stop while it is written leaves the previous one. Throws
// report::OutputError.
void save_checkpoint(const Checkpoint& checkpoint);

// Throws InputError, naming the checkpoint file, when there is none or it
// cannot be used.
Checkpoint load_checkpoint();

// Removes the checkpoint file if there is one. Throws report::OutputError.
void remove_checkpoint();

}  // namespace driver
