// This process's build, and how two builds differ.
#include "cluster/build_fingerprint.h"

#include <gnu/libc-version.h>

#include "driver/command_line.h"

namespace cluster {

// Describes the running build as five strings and words how two descriptions differ. The
// comparison covers only the fields listed in kFingerprintFields, so a member added to the struct
// alone would go unnoticed.
BuildFingerprint this_build(const char* sources, numeric::Precision precision) {
  const char* real = precision == numeric::Precision::kDouble
                         ? precision_name<numeric::RealOf<numeric::Precision::kDouble>>()
                         : precision_name<numeric::RealOf<numeric::Precision::kSingle>>();
  // The strings fill the struct by position, so these values must follow the order of its members.
  return {driver::kVersion, QUORVANTELIS_COMPILER_ID " " __VERSION__, real, gnu_get_libc_version(),
          sources};
}

std::string differences(const BuildFingerprint& mine, const BuildFingerprint& rank_0) {
  std::string told;
  for (const FingerprintField& field : kFingerprintFields) {
    if (mine.*field.value == rank_0.*field.value) continue;
    if (!told.empty()) told += ", ";
    told += std::string(field.name) + " " + mine.*field.value + " against rank 0's " +
            rank_0.*field.value;
  }
  return told;
}

}  // namespace cluster
