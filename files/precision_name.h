// The words for a run's precision, as the command lines, the files and the report write them.
#pragma once

#include <optional>
#include <string_view>

#include "numeric/real_type.h"

namespace files {

// "single" or "double".
const char* precision_name(numeric::Precision precision);
// The precision that `word` names; none for any other word.
std::optional<numeric::Precision> precision_named(std::string_view word);

}  // namespace files
