// Running in the folder a -C option names, as make -C and git -C do.
#pragma once

#include <string>

namespace files {

// Makes `folder` the working directory, so that every relative path the
// program opens afterwards (inputs, outputs and the folder's lock) is taken
// in it. Throws InputError "FOLDER: cannot run there: WHY" when it cannot.
void enter_folder(const std::string& folder);

}  // namespace files
