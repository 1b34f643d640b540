// Writing the prepared files, all or none.
#include "prepare/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "files/data_file.h"
#include "files/data_file_writer.h"
#include "files/folder_lock.h"
#include "files/options_file.h"
#include "files/parameter_file.h"
#include "files/periods_file.h"
#include "prepare/lag_selection_table.h"
#include "prepare/names_file.h"
#include "prepare/prepare_error.h"
#include "report/staged_file.h"

namespace prepare {
namespace {

namespace fs = std::filesystem;

// A file to write and the text it gets.
struct Output {
  std::string path;
  std::string text;
};

void make_folder(const std::string& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw PrepareError(dir + ": cannot be created: " + error.message());
}

// Before anything is written: a target that a rename must not replace, and
// without --force any target that stands.
void check_targets(const std::vector<std::string>& targets, bool force) {
  for (const std::string& path : targets) report::check_replaceable(path);
  if (force) return;
  for (const std::string& path : targets) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error))) {
      throw PrepareError(path + " exists: give --force to overwrite it");
    }
  }
}

// Every file written aside before the first is renamed, so that a failed
// write leaves each target as it was; the files aside go with `staged` on a
// failure.
void write_all_or_none(const std::vector<Output>& outputs) {
  std::vector<report::StagedFile> staged;
  for (const Output& output : outputs) staged.emplace_back(output.path).write_all(output.text);
  for (report::StagedFile& file : staged) file.put_in_place();
}

void remove_if_there(const std::string& path) {
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
    throw report::OutputError(path + ": cannot be removed: " + std::strerror(errno));
  }
}

}  // namespace

std::string output_path(const std::string& dir, const std::string& name) {
  return dir == "." ? name : (fs::path(dir) / name).string();
}

void write_prepared_files(const std::string& dir, const PreparedFiles& prepared, bool force) {
  std::vector<Output> outputs = {
      {output_path(dir, files::kParameterFileName), prepared.parameters},
      {output_path(dir, files::kDataFileName),
       files::data_file_text(prepared.names, prepared.rows)},
      {output_path(dir, files::kPeriodsFileName), files::periods_file_text(prepared.labels)},
      {output_path(dir, kNamesFileName), prepared.names_file}};
  // The files a preparation may have none of: one standing there then is
  // stale, and goes once the others are in place.
  const std::pair<std::string, const std::optional<std::string>&> optional[] = {
      {output_path(dir, kLagSelectionFileName), prepared.lag_selection},
      {output_path(dir, files::kOptionsFileName), prepared.options}};
  std::vector<std::string> stale;
  for (const auto& [path, text] : optional) {
    if (text) {
      outputs.push_back({path, *text});
    } else {
      stale.push_back(path);
    }
  }
  std::vector<std::string> targets;
  for (const Output& output : outputs) targets.push_back(output.path);
  targets.insert(targets.end(), stale.begin(), stale.end());
  make_folder(dir);
  const files::FolderLock lock(dir);
  check_targets(targets, force);
  write_all_or_none(outputs);
  for (const std::string& path : stale) remove_if_there(path);
}

}  // namespace prepare
