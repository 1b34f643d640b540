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

// The checkpoint file of a run, kept open and rewritten in place: one write
// of a record of fixed size at its start, which a stop of the process cannot
// cut in two, where writing aside and renaming would cost a window several
// slower calls. Throws report::OutputError.
class CheckpointWriter {
 public:
  CheckpointWriter() = default;
  CheckpointWriter(const CheckpointWriter&) = delete;
  CheckpointWriter& operator=(const CheckpointWriter&) = delete;
  ~CheckpointWriter();

  void save(const Checkpoint& checkpoint);

 private:
  int fd_ = -1;
};

// Throws InputError, naming the checkpoint file, when there is none or it
// cannot be used.
Checkpoint load_checkpoint();

// Removes the checkpoint file if there is one. Throws report::OutputError.
void remove_checkpoint();

}  // namespace driver
