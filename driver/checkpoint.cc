// The checkpoint file: a few lines of text, written aside and renamed.
#include "driver/checkpoint.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "files/input_file.h"
#include "report/output_file.h"

namespace driver {
namespace {

constexpr const char* kFirstLine = "quorvantelis checkpoint 1";

std::ostream& operator<<(std::ostream& out, const Fingerprint& f) {
  return out << f.bytes << ' ' << f.digest;
}

std::istream& operator>>(std::istream& in, Fingerprint& f) { return in >> f.bytes >> f.digest; }

std::string checkpoint_text(const Checkpoint& c) {
  std::ostringstream out;
  out << kFirstLine << '\n'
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
  return out.str();
}

// Each line starts with its own key, so that a file of another layout or a
// cut one is refused, not misread.
bool expect_key(std::istream& in, const char* key) {
  std::string word;
  return static_cast<bool>(in >> word) && word == key;
}

bool parse_checkpoint(const std::string& text, Checkpoint& c) {
  std::istringstream in(text);
  std::string first;
  if (!std::getline(in, first) || first != kFirstLine) return false;
  std::size_t count = 0;
  if (!(expect_key(in, "parameters") && in >> c.parameters && expect_key(in, "data") &&
        in >> c.data && expect_key(in, "windows") && in >> c.windows_done &&
        expect_key(in, "report") && in >> c.report && expect_key(in, "window_file") &&
        in >> c.window_file && expect_key(in, "results") && in >> c.results &&
        expect_key(in, "pauses") && in >> c.pauses &&
        expect_key(in, "findings") && in >> count && count <= 64)) {
    return false;
  }
  c.findings.resize(count);
  for (std::int64_t& v : c.findings) {
    if (!(in >> v)) return false;
  }
  std::string rest;
  return !(in >> rest) && c.windows_done >= 0 && c.report.bytes >= 0 && c.window_file.bytes >= 0 &&
         c.results.bytes >= 0;
}

// Larger than any checkpoint's text.
constexpr std::size_t kRecordSize = 1024;

[[noreturn]] void fail_to_write(int error) {
  std::string message = std::string(kCheckpointFileName) + ": cannot be written";
  if (error != 0) message += std::string(": ") + std::strerror(error);
  throw report::OutputError(message);
}

[[noreturn]] void fail_unusable(const std::string& why) {
  throw files::InputError(std::string(kCheckpointFileName) + ": " + why);
}

}  // namespace

Fingerprint fingerprint_file(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) throw files::InputError(name + ": cannot be opened: " + std::strerror(errno));
  Fingerprint print{0, report::kEmptyDigest};
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    print.bytes += static_cast<std::int64_t>(got);
    print.digest = report::digest_bytes(print.digest, std::string_view(buffer, got));
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw files::InputError(name + ": cannot be read");
  return print;
}

CheckpointWriter::~CheckpointWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void CheckpointWriter::save(const Checkpoint& checkpoint) {
  std::string text = checkpoint_text(checkpoint);
  if (text.size() > kRecordSize) fail_to_write(0);
  // Blanks fill the record, so that a shorter text leaves nothing of a longer one.
  text.resize(kRecordSize, ' ');
  text.back() = '\n';
  if (fd_ < 0) {
    fd_ = ::open(kCheckpointFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) fail_to_write(errno);
  }
  if (::pwrite(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    fail_to_write(errno);
  }
}

Checkpoint load_checkpoint() {
  std::FILE* f = std::fopen(kCheckpointFileName, "rb");
  if (f == nullptr) {
    fail_unusable(errno == ENOENT ? "not found: there is no stopped run here to resume"
                                  : std::string("cannot be opened: ") + std::strerror(errno));
  }
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < 65536) {
    text.append(buffer, got);
  }
  std::fclose(f);
  Checkpoint checkpoint;
  if (!parse_checkpoint(text, checkpoint)) fail_unusable("not a checkpoint this program can use");
  return checkpoint;
}

void remove_checkpoint() {
  if (std::remove(kCheckpointFileName) != 0 && errno != ENOENT) {
    throw report::OutputError(std::string(kCheckpointFileName) + ": cannot be removed: " +
                              std::strerror(errno));
  }
}

}  // namespace driver
