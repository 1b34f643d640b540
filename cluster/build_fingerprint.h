// What ranks must share to give the same bits: the build of the program each one runs.
#pragma once

#include <array>
#include <string>
#include <type_traits>

#include "numeric/real_type.h"

namespace cluster {

// Builds that agree on every field give the same bits. The kernels a rank
// chooses at start are not in it: the AVX2 and the portable kernels give the
// same bits. The precision is the run's, as the rank's command line asks
// for it: ranks that compute in different types give different bits.
struct BuildFingerprint {
  std::string version;
  std::string compiler;   // compiler and its version
  std::string precision;  // the floating type the run computes in
  std::string glibc;      // the C library whose mathematical functions the engine calls
  std::string sources;    // hash of the program's sources, taken when it was built
};

struct FingerprintField {
  const char* name;
  std::string BuildFingerprint::*value;
};
// The fields in the order they travel and are told.
inline constexpr std::array<FingerprintField, 5> kFingerprintFields = {{
    {"version", &BuildFingerprint::version},
    {"compiler", &BuildFingerprint::compiler},
    {"precision", &BuildFingerprint::precision},
    {"glibc", &BuildFingerprint::glibc},
    {"sources", &BuildFingerprint::sources},
}};

// The precision of a run that computes in `Real`, named as its type.
template <typename Real>
constexpr const char* precision_name() {
  static_assert(std::is_floating_point_v<Real>);
  if constexpr (std::is_same_v<Real, float>) return "float";
  if constexpr (std::is_same_v<Real, double>) return "double";
  return "long double";
}

// The fingerprint of this process for a run in `precision`: "float" for
// single, the precision's name in the builds before there was a choice, so
// that their single-precision ranks still take part; `sources` is the hash
// its program was built with.
BuildFingerprint this_build(const char* sources,
                            numeric::Precision precision = numeric::Precision::kSingle);

// Every field in which `mine` is not `rank_0`, as "compiler A against rank 0's
// B", joined by ", "; empty when the builds are the same.
std::string differences(const BuildFingerprint& mine, const BuildFingerprint& rank_0);

}  // namespace cluster
