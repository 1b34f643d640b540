// The words for the precisions: one each, and no other word names one.
#include "files/precision_name.h"

#include <gtest/gtest.h>

namespace files {
namespace {

using numeric::Precision;

TEST(PrecisionName, EachPrecisionHasItsWordAndNoOtherWordNamesOne) {
  EXPECT_STREQ(precision_name(Precision::kSingle), "single");
  EXPECT_STREQ(precision_name(Precision::kDouble), "double");
  EXPECT_EQ(precision_named("single"), Precision::kSingle);
  EXPECT_EQ(precision_named("double"), Precision::kDouble);
  for (const char* word : {"", "Double", "float", "double ", "doubl", "quad"}) {
    EXPECT_EQ(precision_named(word), std::nullopt) << word;
  }
}

}  // namespace
}  // namespace files
