// This process's build, and how two builds differ.
#include "cluster/build_fingerprint.h"

#include <gnu/libc-version.h>

#include "driver/command_line.h"
#include "numeric/least_squares.h"

namespace cluster {

BuildFingerprint this_build(const char* sources) {
  // The engine's fits are held in the type it computes in.
  using Real = decltype(numeric::OlsResult::ssr);
  return {driver::kVersion, QUORVANTELIS_COMPILER_ID " " __VERSION__, precision_name<Real>(),
          gnu_get_libc_version(), sources};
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
