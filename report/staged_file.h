// A file written whole: beside its name first, then renamed into place, so
// that no file cut short ever stands under the name.
#pragma once

#include <string>
#include <string_view>

namespace report {

// Throws OutputError naming `target` when something stands there that a
// rename must not replace: a folder, a symbolic link (whose target the user
// may mean, or may not), a device or a pipe. A regular file or nothing is
// fine.
void check_replaceable(const std::string& target);

// The file's text goes to a new file of an unused name in the target's
// folder, created exclusively: a link planted there is never followed, and
// no other file is touched. Every failure throws OutputError naming the
// target. Until put in place, the new file is removed when the object goes.
class StagedFile {
 public:
  explicit StagedFile(std::string target);
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  ~StagedFile();

  // Writes all of `text`, puts it on the disk and closes the file.
  void write_all(std::string_view text);
  // Renames the written file onto the target, replacing what stands there.
  void put_in_place();

  const std::string& target() const { return target_; }

 private:
  [[noreturn]] void fail(int error) const;
  void close_file();

  std::string target_;
  std::string staged_;  // empty once put in place, or moved from
  int fd_ = -1;
};

}  // namespace report
