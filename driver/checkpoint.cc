// The checkpoint file: two records of a few lines of text, each with its digest.
#include "driver/checkpoint.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include "files/input_file.h"
#include "files/precision_name.h"
#include "report/output_file.h"

namespace driver {
namespace {

constexpr const char* kFirstLine = "quorvantelis checkpoint 2";

std::ostream& operator<<(std::ostream& out, const Fingerprint& f) {
  return out << f.bytes << ' ' << f.digest;
}

std::istream& operator>>(std::istream& in, Fingerprint& f) { return in >> f.bytes >> f.digest; }

// The record's lines, then one with their digest: a record changed by hand,
// or torn by a power loss, is refused rather than believed.
std::string checkpoint_text(const Checkpoint& c) {
  std::ostringstream out;
  out << kFirstLine << '\n'
      << "sequence " << c.sequence << '\n'
      << "parameters " << c.parameters << '\n'
      << "data " << c.data << '\n'
      << "windows " << c.windows_done << '\n'
      << "report " << c.report << '\n'
      << "window_file " << c.window_file << '\n'
      << "results " << c.results << '\n'
      << "pauses " << c.pauses << '\n'
      << "findings " << c.findings.size();
  for (std::int64_t v : c.findings) out << ' ' << v;
  out << '\n';
  // A single-precision record is the record of every earlier build, so
  // that they resume each other's runs; a build that knows no precision
  // refuses a double-precision one.
  if (c.precision != numeric::Precision::kSingle) {
    out << "precision " << files::precision_name(c.precision) << '\n';
  }
  const std::string lines = out.str();
  return lines + "digest " + std::to_string(report::digest_bytes(report::kEmptyDigest, lines)) +
         '\n';
}

// Each line starts with its own key, so that a file of another layout or a
// cut one is refused, not misread.
bool expect_key(std::istream& in, const char* key) {
  std::string word;
  return static_cast<bool>(in >> word) && word == key;
}

// The line "precision NAME", or single precision when the record ends
// without it.
bool parse_precision(std::istream& in, numeric::Precision& precision) {
  std::string word;
  if (!(in >> word)) return true;
  if (word != "precision" || !(in >> word)) return false;
  const std::optional<numeric::Precision> named = files::precision_named(word);
  if (named) precision = *named;
  return named.has_value();
}

bool parse_fields(std::istream& in, Checkpoint& c) {
  std::size_t count = 0;
  if (!(expect_key(in, "sequence") && in >> c.sequence && expect_key(in, "parameters") &&
        in >> c.parameters && expect_key(in, "data") && in >> c.data && expect_key(in, "windows") &&
        in >> c.windows_done && expect_key(in, "report") && in >> c.report &&
        expect_key(in, "window_file") && in >> c.window_file && expect_key(in, "results") &&
        in >> c.results && expect_key(in, "pauses") && in >> c.pauses &&
        expect_key(in, "findings") && in >> count && count <= 64)) {
    return false;
  }
  c.findings.resize(count);
  for (std::int64_t& v : c.findings) {
    if (!(in >> v)) return false;
  }
  if (!parse_precision(in, c.precision)) return false;
  return c.sequence >= 1 && c.windows_done >= 0 && c.report.bytes >= 0 &&
         c.window_file.bytes >= 0 && c.results.bytes >= 0 && c.pauses >= 0;
}

// A record whose text gives back its own digest line, and nothing but
// blanks after it.
bool parse_checkpoint(const std::string& record, Checkpoint& c) {
  const std::size_t digest_at = record.find("\ndigest ");
  if (digest_at == std::string::npos) return false;
  const std::string lines = record.substr(0, digest_at + 1);
  std::istringstream in(lines);
  std::string first;
  if (!std::getline(in, first) || first != kFirstLine || !parse_fields(in, c)) return false;
  std::string rest;
  if (in >> rest) return false;
  std::istringstream tail(record.substr(digest_at + 1));
  std::uint64_t digest = 0;
  return expect_key(tail, "digest") && tail >> digest &&
         digest == report::digest_bytes(report::kEmptyDigest, lines) && !(tail >> rest);
}

// Larger than any checkpoint's text; the file holds two records.
constexpr std::size_t kRecordSize = 1024;
constexpr int kSlots = 2;

[[noreturn]] void fail_to_write(int error) {
  std::string message = std::string(kCheckpointFileName) + ": cannot be written";
  if (error != 0) message += std::string(": ") + std::strerror(error);
  throw report::OutputError(message);
}

[[noreturn]] void fail_unusable(const std::string& why) {
  throw files::InputError(std::string(kCheckpointFileName) + ": " + why);
}

}  // namespace

void sync_checkpoint_folder() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail_to_write(errno);
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!synced) fail_to_write(error);
}

Fingerprint whole_file_print(files::InputFile& file) {
  file.read_to_end();
  return {file.bytes_read(), file.digest()};
}

CheckpointWriter::~CheckpointWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void CheckpointWriter::continue_after(const Checkpoint& loaded) {
  sequence_ = loaded.sequence;
  durable_slot_ = loaded.slot;
  folder_synced_ = true;
  continued_ = true;
}

void CheckpointWriter::write_record(const std::string& text, int slot) {
  const auto at = static_cast<off_t>(slot * kRecordSize);
  if (::pwrite(fd_, text.data(), text.size(), at) != static_cast<ssize_t>(text.size())) {
    fail_to_write(errno);
  }
}

void CheckpointWriter::save(Checkpoint checkpoint, bool durable) {
  checkpoint.sequence = ++sequence_;
  std::string text = checkpoint_text(checkpoint);
  if (text.size() > kRecordSize) fail_to_write(0);
  // Blanks fill the record, so that a shorter text leaves nothing of a longer one.
  text.resize(kRecordSize, ' ');
  text.back() = '\n';
  const int slot = durable_slot_ == 0 ? 1 : 0;
  if (fd_ >= 0) {
    write_record(text, slot);
  } else if (continued_) {
    // Never emptied: a resumed run's file holds the record it goes on from.
    fd_ = ::open(kCheckpointFileName, O_RDWR | O_CLOEXEC);
    if (fd_ < 0) fail_to_write(errno);
    write_record(text, slot);
  } else {
    // A new run's first record is written aside and renamed, so that no
    // checkpoint without a record ever stands under the name.
    fd_ = ::open(kNewCheckpointFileName, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) fail_to_write(errno);
    write_record(text, slot);
    if (::fsync(fd_) != 0) fail_to_write(errno);
    if (::rename(kNewCheckpointFileName, kCheckpointFileName) != 0) fail_to_write(errno);
    sync_checkpoint_folder();
    continued_ = true;
    folder_synced_ = true;
    durable_slot_ = slot;
    return;
  }
  if (!durable) return;
  if (::fsync(fd_) != 0) fail_to_write(errno);
  if (!folder_synced_) sync_checkpoint_folder();
  folder_synced_ = true;
  durable_slot_ = slot;
}

namespace {

// Never waits on a FIFO planted under the checkpoint's name.
std::FILE* open_checkpoint() {
  if (::access(kCheckpointFileName, F_OK) != 0 && errno == ENOENT) {
    fail_unusable("not found: there is no stopped run here to resume");
  }
  int fd;
  try {
    fd = report::open_output(kCheckpointFileName, O_RDONLY, "cannot be opened");
  } catch (const report::OutputError& error) {
    throw files::InputError(error.what());
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    ::close(fd);
    fail_unusable("cannot be opened: out of memory");
  }
  return f;
}

}  // namespace

std::vector<Checkpoint> load_checkpoints() {
  std::FILE* f = open_checkpoint();
  std::string text(kRecordSize * kSlots, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  std::vector<Checkpoint> found;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (text.size() < static_cast<std::size_t>(slot + 1) * kRecordSize) break;
    Checkpoint c;
    if (!parse_checkpoint(text.substr(slot * kRecordSize, kRecordSize), c)) continue;
    c.slot = slot;
    found.push_back(std::move(c));
  }
  if (found.empty()) fail_unusable("not a checkpoint this program can use");
  std::sort(found.begin(), found.end(),
            [](const Checkpoint& a, const Checkpoint& b) { return a.sequence > b.sequence; });
  return found;
}

void remove_checkpoint() {
  if (std::remove(kNewCheckpointFileName) != 0 && errno != ENOENT) {
    throw report::OutputError(std::string(kNewCheckpointFileName) +
                              ": cannot be removed: " + std::strerror(errno));
  }
  if (std::remove(kCheckpointFileName) != 0 && errno != ENOENT) {
    throw report::OutputError(std::string(kCheckpointFileName) +
                              ": cannot be removed: " + std::strerror(errno));
  }
}

}  // namespace driver
