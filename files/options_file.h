// The options file: what a folder's runs take besides their command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/input_file.h"
#include "files/precision_name.h"
#include "numeric/real_type.h"

namespace files {

inline constexpr const char* kOptionsFileName = "quorvantelis.options";

// What the options file asks for; none for what it does not give.
struct FolderOptions {
  std::optional<numeric::Precision> precision;
  int precision_line = 0;  // the line that gives it
};

// The file for runs in `precision`: the one line "--precision NAME".
std::string options_file_text(numeric::Precision precision);

// Reads the file: an option a line, as the command line writes it
// ("--precision double" or "--precision=double"), blanks around it
// ignored; blank lines and lines whose first character is '#' are skipped.
// Only --precision is taken, once: the threads and the kernels belong to
// the machine, not to the folder's data. Throws InputError naming the file
// and the line for anything else.
FolderOptions read_options_file(InputFile& file);

}  // namespace files
