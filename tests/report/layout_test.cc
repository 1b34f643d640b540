// Parsing of the layout notation: the limits that keep a malformed layout a
// std::logic_error instead of undefined behaviour, a stack overflow or an
// endless write.
#include "report/layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "report/record_writer.h"

namespace report {
namespace {

std::string nested(int depth) { return std::string(depth, '(') + "I5" + std::string(depth, ')'); }

TEST(LayoutParse, NumbersBeyondAnIntAreRejected) {
  EXPECT_EQ(Layout("2147483647X").items().at(0).width, 2147483647);
  EXPECT_THROW(Layout("2147483648X"), std::logic_error);
  EXPECT_THROW(Layout("I99999999999"), std::logic_error);
  EXPECT_THROW(Layout("F10.99999999999"), std::logic_error);
}

TEST(LayoutParse, ExponentFieldNeedsADecimal) {
  EXPECT_EQ(Layout("E12.1").items().at(0).decimals, 1);
  EXPECT_THROW(Layout("E12.0"), std::logic_error);
  EXPECT_NO_THROW(Layout("F12.0"));
}

TEST(LayoutParse, GroupsNestAtMost32Deep) {
  EXPECT_NO_THROW(Layout(nested(32)));
  EXPECT_THROW(Layout(nested(33)), std::logic_error);
  EXPECT_THROW(Layout(nested(100000)), std::logic_error);
}

TEST(LayoutParse, FieldsRepeatedZeroTimesTakeNoValues) {
  EXPECT_FALSE(Layout("0I5").has_fields());
  EXPECT_FALSE(Layout(R"("a", 0(I5, 2(F4.1)))").has_fields());
  EXPECT_TRUE(Layout("0(I5), 2(0I5, I3)").has_fields());
  // Values left for such a layout end the write instead of repeating it forever.
  std::vector<Value> values = {1};
  EXPECT_THROW(format_records(Layout("0(I5)"), values, "\n"), std::logic_error);
  EXPECT_EQ(format_records(Layout("0(I5), I2"), values, "\n"), " 1\n");
}

}  // namespace
}  // namespace report
