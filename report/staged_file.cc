// Writing a file beside its name under a fresh name, and renaming it into place.
#include "report/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "report/output_file.h"

namespace report {
namespace {

// Fresh names tried before giving up: a try meets a file of the same name
// by chance once in 62^8, so only names planted on purpose exhaust them.
constexpr int kNameTries = 100;
constexpr int kNameLength = 8;

[[noreturn]] void cannot_write(const std::string& target, const std::string& why) {
  throw OutputError(target + ": cannot be written: " + why);
}

// "TARGET.xxxxxxxx", the x random letters and digits.
std::string fresh_name(const std::string& target) {
  static constexpr char kSymbols[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kSymbols - 2);
  std::string name = target + ".";
  for (int i = 0; i < kNameLength; ++i) name.push_back(kSymbols[pick(random)]);
  return name;
}

}  // namespace

void check_replaceable(const std::string& target) {
  struct stat st {};
  // Nothing there, or a folder that cannot be searched: the file's creation
  // says what is wrong.
  if (::lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;
  if (S_ISDIR(st.st_mode)) cannot_write(target, std::strerror(EISDIR));
  if (S_ISLNK(st.st_mode)) cannot_write(target, "it is a symbolic link");
  cannot_write(target, "it is not a regular file");
}

StagedFile::StagedFile(std::string target) : target_(std::move(target)) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string name = fresh_name(target_);
    // O_EXCL fails on any name that stands, a link included; the mode is
    // that of any new file, the umask applied.
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      staged_ = std::move(name);
      return;
    }
    if (errno != EEXIST) fail(errno);
  }
  fail(EEXIST);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)), staged_(std::move(other.staged_)), fd_(other.fd_) {
  other.staged_.clear();
  other.fd_ = -1;
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!staged_.empty()) ::unlink(staged_.c_str());
}

void StagedFile::fail(int error) const { cannot_write(target_, std::strerror(error)); }

void StagedFile::write_all(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail(errno);
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  // On the disk before the rename, so that a power loss cannot leave the
  // name on a file without its bytes.
  if (::fsync(fd_) != 0) fail(errno);
  close_file();
}

void StagedFile::close_file() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
}

void StagedFile::put_in_place() {
  if (std::rename(staged_.c_str(), target_.c_str()) != 0) fail(errno);
  staged_.clear();
}

}  // namespace report
