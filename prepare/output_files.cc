// Writing the prepared files, all or none.
#include "prepare/output_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/data_file.h"
#include "files/data_file_writer.h"
#include "files/parameter_file.h"
#include "files/periods_file.h"
#include "prepare/prepare_error.h"
#include "report/output_file.h"

namespace prepare {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAsideSuffix = ".part";

void make_folder(const std::string& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw PrepareError(dir + ": cannot be created: " + error.message());
}

void refuse_to_overwrite(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error))) {
      throw PrepareError(path + " exists: give --force to overwrite it");
    }
  }
}

void write_text(const std::string& path, const std::string& text) {
  report::OutputFile file = report::OutputFile::create(path);
  file.write(text);
  file.close();
}

void write_aside(const std::vector<std::string>& paths, const PreparedFiles& prepared) {
  write_text(paths[0] + kAsideSuffix, prepared.parameters);
  files::write_data_file(paths[1] + kAsideSuffix, prepared.names, prepared.rows);
  files::write_periods(paths[2] + kAsideSuffix, prepared.labels);
}

void remove_aside(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) std::remove((path + kAsideSuffix).c_str());
}

void move_in(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::error_code error;
    fs::rename(path + kAsideSuffix, path, error);
    if (error) throw PrepareError(path + ": cannot be written: " + error.message());
  }
}

}  // namespace

std::string output_path(const std::string& dir, const std::string& name) {
  return dir == "." ? name : (fs::path(dir) / name).string();
}

void write_prepared_files(const std::string& dir, const PreparedFiles& prepared, bool force) {
  const std::vector<std::string> paths = {output_path(dir, files::kParameterFileName),
                                          output_path(dir, files::kDataFileName),
                                          output_path(dir, files::kPeriodsFileName)};
  make_folder(dir);
  if (!force) refuse_to_overwrite(paths);
  try {
    write_aside(paths, prepared);
    move_in(paths);
  } catch (...) {
    remove_aside(paths);
    throw;
  }
}

}  // namespace prepare
