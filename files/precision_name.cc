// Naming the precisions.
#include "files/precision_name.h"

namespace files {

// Maps precisions to words and back; precision_named compares with precision_name's own result, so
// both directions share one spelling and case matters.
const char* precision_name(numeric::Precision precision) {
  return precision == numeric::Precision::kDouble ? "double" : "single";
}

std::optional<numeric::Precision> precision_named(std::string_view word) {
  for (const numeric::Precision p : {numeric::Precision::kSingle, numeric::Precision::kDouble}) {
    if (word == precision_name(p)) return p;
  }
  return std::nullopt;
}

}  // namespace files
