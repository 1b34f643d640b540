// Build fingerprints: builds are told apart by each field that differs, and rank 0's travels whole.
#include "cluster/build_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cluster/messages.h"

namespace cluster {
namespace {

const BuildFingerprint kRank0{"1.1.0", "GNU 12.2.0", "float", "2.36", "5e1f"};

TEST(BuildFingerprintTest, EachFieldThatDiffersIsToldAgainstRank0s) {
  struct Case {
    std::string BuildFingerprint::*field;
    const char* value;
    const char* told;
  };
  const Case cases[] = {
      {&BuildFingerprint::version, "1.2.0", "version 1.2.0 against rank 0's 1.1.0"},
      {&BuildFingerprint::compiler, "Clang 16.0.6",
       "compiler Clang 16.0.6 against rank 0's GNU 12.2.0"},
      {&BuildFingerprint::precision, "double", "precision double against rank 0's float"},
      {&BuildFingerprint::glibc, "2.41", "glibc 2.41 against rank 0's 2.36"},
      {&BuildFingerprint::sources, "a7c0", "sources a7c0 against rank 0's 5e1f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    BuildFingerprint mine = kRank0;
    mine.*c.field = c.value;
    EXPECT_EQ(differences(mine, kRank0), c.told);
  }
  EXPECT_EQ(differences(kRank0, kRank0), "");
  BuildFingerprint two = kRank0;
  two.compiler = "GNU 13.2.0";
  two.sources = "a7c0";
  EXPECT_EQ(differences(two, kRank0),
            "compiler GNU 13.2.0 against rank 0's GNU 12.2.0, sources a7c0 against rank 0's 5e1f");
}

// The precision is named for the engine's floating type, single today, so
// that a double-precision build is told apart.
TEST(BuildFingerprintTest, PrecisionIsTheEngineFloatingType) {
  EXPECT_STREQ(precision_name<float>(), "float");
  EXPECT_STREQ(precision_name<double>(), "double");
  const BuildFingerprint here = this_build("5e1f");
  EXPECT_EQ(here.precision, "float");
  EXPECT_EQ(here.version, QUORVANTELIS_VERSION);
}

// The run's precision is in the fingerprint, under the name a build of
// single precision alone gave it, so that ranks asked for different
// precisions refuse each other and single-precision ranks of such a build
// still take part.
TEST(BuildFingerprintTest, PrecisionIsTheRunsRealType) {
  const BuildFingerprint single = this_build("5e1f", numeric::Precision::kSingle);
  const BuildFingerprint in_double = this_build("5e1f", numeric::Precision::kDouble);
  EXPECT_EQ(single.precision, "float");
  EXPECT_EQ(in_double.precision, "double");
  EXPECT_EQ(differences(single, this_build("5e1f")), "");
  EXPECT_EQ(differences(in_double, single), "precision double against rank 0's float");
  EXPECT_EQ(differences(single, in_double), "precision float against rank 0's double");
  std::vector<char> bytes;
  write_fingerprint(bytes, in_double);
  EXPECT_EQ(differences(single, read_fingerprint(bytes)), "precision float against rank 0's double");
}

TEST(BuildFingerprintTest, MessageCarriesEveryFieldAndRefusesAMalformedOne) {
  std::vector<char> bytes;
  BuildFingerprint sent = kRank0;
  sent.glibc = "";
  write_fingerprint(bytes, sent);
  const BuildFingerprint back = read_fingerprint(bytes);
  EXPECT_EQ(differences(back, sent), "");
  EXPECT_EQ(back.glibc, "");

  const std::int32_t negative = -1;
  std::vector<char> negative_length = bytes;
  std::memcpy(negative_length.data(), &negative, sizeof negative);
  std::vector<char> past_the_end = bytes;
  const std::int32_t huge = 1 << 30;
  std::memcpy(past_the_end.data(), &huge, sizeof huge);
  const std::vector<char> malformed[] = {
      std::vector<char>(bytes.begin(), bytes.end() - 1),
      [&] { auto b = bytes; b.push_back('x'); return b; }(),
      negative_length,
      past_the_end,
  };
  for (const std::vector<char>& m : malformed) EXPECT_THROW(read_fingerprint(m), MessageError);
}

// A rank's answer: what differs, or nothing.
TEST(BuildFingerprintTest, DifferenceComesBackWhole) {
  std::vector<char> bytes;
  for (const char* difference : {"", "sources a7c0 against rank 0's 5e1f"}) {
    write_difference(bytes, difference);
    EXPECT_EQ(read_difference(bytes), difference);
  }
  bytes.push_back('x');
  EXPECT_THROW(read_difference(bytes), MessageError);
}

}  // namespace
}  // namespace cluster
