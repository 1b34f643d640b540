// The checkpoint of a run: what `--resume` needs to go on after the last
// finished window as if the run had never stopped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "numeric/real_type.h"

namespace driver {

inline constexpr const char* kCheckpointFileName = "quorvantelis.checkpoint";
// Where a new run's first record is written before it is renamed.
inline constexpr const char* kNewCheckpointFileName = "quorvantelis.checkpoint.new";

// The size and digest of a file's bytes.
struct Fingerprint {
  std::int64_t bytes = 0;
  std::uint64_t digest = 0;
  bool operator==(const Fingerprint&) const = default;
};

// The fingerprint of the whole of `file`, reading what it has not read yet.
// Throws InputError when it cannot.
Fingerprint whole_file_print(files::InputFile& file);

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
  // What the finished samples were computed in, which the rest must be too.
  numeric::Precision precision = numeric::Precision::kSingle;
  // Counts the records a run and its resumes write, so that the later of the
  // file's two records is known; and the slot a loaded record came from.
  std::int64_t sequence = 0;
  int slot = -1;
};

// The checkpoint file of a run, kept open: two records of fixed size, each
// with a digest of its own text, written in turn with one pwrite at its slot
// (which a stop of the process cannot cut in two), where writing aside and
// renaming would cost a window several slower calls. The record last made
// durable is never written over until a later one is durable too, so that
// the file holds a valid checkpoint at every instant, after a power loss
// too. Throws report::OutputError.
class CheckpointWriter {
 public:
  CheckpointWriter() = default;
  CheckpointWriter(const CheckpointWriter&) = delete;
  CheckpointWriter& operator=(const CheckpointWriter&) = delete;
  ~CheckpointWriter();

  // A resumed run goes on after `loaded`, whose slot it keeps.
  void continue_after(const Checkpoint& loaded);
  // Writes the record into the slot that does not hold the durable one.
  // With `durable`, whose caller has put the outputs the record describes on
  // the disk, the record goes to the disk after them (and the folder too,
  // once the file was made), and becomes the one kept.
  void save(Checkpoint checkpoint, bool durable);

 private:
  void write_record(const std::string& text, int slot);

  int fd_ = -1;
  bool continued_ = false;  // the file is there: a resumed run's, or after the first record
  bool folder_synced_ = false;
  std::int64_t sequence_ = 0;
  int durable_slot_ = -1;
};

// The file's valid records, the latest first. Throws InputError, naming the
// checkpoint file, when there is none or no record can be used.
std::vector<Checkpoint> load_checkpoints();

// Removes the checkpoint file if there is one. Throws report::OutputError.
void remove_checkpoint();

// Puts the folder's entries on the disk: the checkpoint file made or
// removed. Throws report::OutputError.
void sync_checkpoint_folder();

}  // namespace driver
