// Changing to the folder a -C option names.
#include "files/working_folder.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "files/input_file.h"

namespace files {

void enter_folder(const std::string& folder) {
  if (folder.empty()) throw InputError("-C needs a folder, not an empty name");
  if (::chdir(folder.c_str()) != 0) {
    throw InputError(folder + ": cannot run there: " + std::strerror(errno));
  }
}

}  // namespace files
