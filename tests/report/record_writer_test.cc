// Field conversions and layout control of the record writer.
#include "report/record_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "report/field_format.h"

namespace report {
namespace {

// Checks the exact characters that layouts and values turn into. A table of single-field cases
// covers the conversions, each run through format_records; the tests after it use whole layouts to
// cover line ends, skipped columns, values running out and the reuse of a layout. The last one
// compares writing to a file, writing to memory, and passing the memory text on to a file.
struct FieldCase {
  const char* layout;
  Value value;
  const char* expected;
};

// GoogleTest finds this by its name and argument type, so it must stay in the namespace of
// FieldCase. A failing case then shows its layout and expected text.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.layout << " -> \"" << c.expected << '"'; }

class FieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, WritesExactCharacters) {
  const FieldCase& c = GetParam();
  Value values[] = {c.value};
  // The "|" is the line end given to the writer, so each case also proves that nothing stands
  // between the field and the end of its line.
  EXPECT_EQ(format_records(Layout(c.layout), values, "|"), std::string(c.expected) + "|");
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A result too wide for its field becomes all asterisks: 1000000 in F15.8 needs 7 + 1 + 8 = 16
// characters. The zero before the point is dropped when that makes the value fit, so -0.1234 is
// "-.1234" in F6.4, but F5.4 is still too narrow. A three-digit exponent takes the place of the E:
// 1.5e-120 is 0.15 times 10 to the -119, written 0.15000-119. Float cases show the stored value,
// hence 1.10000002 for 1.1f and 1.10000000 for the double.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldTest,
    testing::Values(
        // Integers: right aligned, minus sign, overflow.
        FieldCase{"I5", 12, "   12"}, FieldCase{"I5", -12, "  -12"}, FieldCase{"I5", 0, "    0"},
        FieldCase{"I2", 100, "**"}, FieldCase{"I2", -9, "-9"}, FieldCase{"I2", -10, "**"},
        // Fixed point from the exact stored value.
        FieldCase{"F10.4", 0.05f, "    0.0500"}, FieldCase{"F10.4", 1.0f, "    1.0000"},
        FieldCase{"F9.4", 0.0123f, "   0.0123"}, FieldCase{"F15.8", 1.1f, "     1.10000002"},
        FieldCase{"F15.8", 0.1f, "     0.10000000"}, FieldCase{"F15.8", 1.1, "     1.10000000"},
        FieldCase{"F10.4", 0.99996f, "    1.0000"}, FieldCase{"F10.4", 0.00006f, "    0.0001"},
        FieldCase{"F10.4", 123456.7f, "**********"}, FieldCase{"F15.8", 1000000.0f, "***************"},
        FieldCase{"F15.8", 999999.9375f, "999999.93750000"}, FieldCase{"F15.8", -100000.0f, "***************"},
        FieldCase{"F15.8", -99999.99f, "-99999.99218750"},
        FieldCase{"F10.4", 99999.99999, "**********"}, FieldCase{"F10.4", 99999.5, "99999.5000"},
        FieldCase{"F10.4", -9999.5, "-9999.5000"}, FieldCase{"F10.4", -99999.5, "**********"},
        // No minus sign on a value that rounds to zero; the optional zero.
        FieldCase{"F10.4", -0.00004f, "    0.0000"}, FieldCase{"F10.4", -0.00006f, "   -0.0001"},
        FieldCase{"F10.4", -0.0f, "    0.0000"}, FieldCase{"F6.4", -0.1234f, "-.1234"},
        FieldCase{"F6.4", 0.1234f, "0.1234"}, FieldCase{"F5.4", 0.1234f, ".1234"},
        FieldCase{"F7.4", -0.1234f, "-0.1234"}, FieldCase{"F5.4", -0.1234f, "*****"},
        FieldCase{"F20.6", 12.5f, "           12.500000"},
        // Exponent form: mantissa in [0.1, 1), two or three exponent digits.
        FieldCase{"E12.5", 1.0, " 0.10000E+01"}, FieldCase{"E12.5", -1.0, "-0.10000E+01"},
        FieldCase{"E12.5", 0.0, " 0.00000E+00"}, FieldCase{"E12.5", -0.0, " 0.00000E+00"},
        FieldCase{"E12.5", 123456.0, " 0.12346E+06"}, FieldCase{"E12.5", 0.000999995, " 0.10000E-02"},
        FieldCase{"E12.5", 1.5e-120, " 0.15000-119"}, FieldCase{"E12.5", -2.5e200, "-0.25000+201"},
        FieldCase{"E11.5", -1.0, "-.10000E+01"}, FieldCase{"E10.5", -1.0, "**********"},
        FieldCase{"E20.8", 3.25f, "      0.32500000E+01"}, FieldCase{"E20.8", -3.25f, "     -0.32500000E+01"},
        // Special values in both real forms.
        FieldCase{"F10.4", kNaN, "       NaN"}, FieldCase{"E12.5", kNaN, "         NaN"},
        FieldCase{"F10.4", kInf, "  Infinity"}, FieldCase{"F10.4", -kInf, " -Infinity"},
        FieldCase{"F8.4", -kInf, "    -Inf"}, FieldCase{"F7.4", kInf, "    Inf"},
        FieldCase{"F8.4", kInf, "Infinity"}, FieldCase{"F9.4", -kInf, "-Infinity"},
        FieldCase{"F3.1", -kInf, "***"}, FieldCase{"F2.1", kNaN, "**"},
        // Characters: cut to the field, or blanks in front.
        FieldCase{"A8", std::string_view("lnchicke"), "lnchicke"},
        FieldCase{"A4", std::string_view("20261222"), "2026"},
        FieldCase{"A5", std::string_view("ab"), "   ab"},
        FieldCase{"A", std::string_view("any length"), "any length"}));

std::string write(const char* layout, std::vector<Value> values) {
  return format_records(Layout(layout), values, "\r\n");
}

TEST(LayoutControl, LineEndsAndEmptyLines) {
  // The slash ends one line and the end of the write ends another, so a lone slash gives two line
  // ends.
  EXPECT_EQ(write("/", {}), "\r\n\r\n");
  EXPECT_EQ(write(R"(/, /, "text", /)", {}), "\r\n\r\ntext\r\n\r\n");
  EXPECT_EQ(write(R"("Version ", I2, "-", I2, "-", I4)", {5, 4, 2016}), "Version  5- 4-2016\r\n");
  // The raw string needs the ~ delimiter because its text contains a parenthesis followed by a
  // quote, which would end a plain one.
  EXPECT_EQ(write(R"~(10X, " (number of splits is odd)")~", {}),
            "           (number of splits is odd)\r\n");
}

// Blanks from X are written only once later characters follow on the same line; a slash or the end
// of the write drops them.
TEST(LayoutControl, SkippedColumnsNeverTrailALine) {
  EXPECT_EQ(write(R"("a", 5X)", {}), "a\r\n");
  EXPECT_EQ(write(R"("a", 5X, /, 2X, "b")", {}), "a\r\n  b\r\n");
  EXPECT_EQ(write("I2, 2X, 100E12.5", {3, 1.0, 2.0}), " 3   0.10000E+01 0.20000E+01\r\n");
}

TEST(LayoutControl, ValuesRunningOutEndTheWriteAfterTheSeparator) {
  // Output goes on until a field finds no value, so the separator after 2.0 is still written and
  // the third F4.1 ends the write.
  EXPECT_EQ(write(R"(3(F4.1, " , "))", {1.0f, 2.0f}), " 1.0 ,  2.0 , \r\n");
  EXPECT_EQ(write(R"(I2, /, "x", I2)", {7}), " 7\r\nx\r\n");
}

// The first line takes the 3 integers and 129 of the 150 reals. The other 21 go back to the
// 129(...) group, not to the start, where I5 would meet a real value and throw.
TEST(LayoutControl, ReuseContinuesAtTheRightmostOutermostGroup) {
  std::vector<Value> values = {1, 2, 3};
  for (int i = 0; i < 150; ++i) values.emplace_back(0.5f);
  std::string text = write(R"(I5, ",", I5, ",", I5, ",", 129(F20.8, " , "))", values);
  std::string field = "          0.50000000 , ";
  std::string first = "    1,    2,    3,";
  for (int i = 0; i < 129; ++i) first += field;
  std::string second;
  for (int i = 0; i < 21; ++i) second += field;
  EXPECT_EQ(text, first + "\r\n" + second + "\r\n");
}

// The 133rd pair finds the 132-fold group used up and starts a new line. Only the last outermost
// group is repeated, so the 32 window headings do not come again.
TEST(LayoutControl, HeaderWithMoreThan132SplitPointsContinues) {
  std::vector<Value> values;
  for (int i = 0; i < 32; ++i) values.emplace_back(std::string_view("  window num  "));
  for (int tau = 1; tau <= 133; ++tau) {
    values.emplace_back(std::string_view("    tau equals"));
    values.emplace_back(tau);
  }
  std::string text = write(R"(32(A14, " , "), 132(A14, I4, " , "))", values);
  std::size_t first_end = text.find("\r\n");
  ASSERT_NE(first_end, std::string::npos);
  // Each heading takes 14 + 3 = 17 characters and each pair 14 + 4 + 3 = 21, so the line is 544 +
  // 2772 = 3316 long.
  EXPECT_EQ(first_end, 32 * 17 + 132 * 21u);
  EXPECT_EQ(text.substr(first_end + 2), "    tau equals 133 , \r\n");
}

// With no group to go back to, the whole layout runs again, its literal text included.
TEST(LayoutControl, ReuseWithoutGroupRestartsTheLayout) {
  EXPECT_EQ(write(R"("v", I2)", {1, 2}), "v 1\r\nv 2\r\n");
}

TEST(LayoutControl, MismatchedValueIsAProgrammingError) {
  EXPECT_THROW(write("I5", {1.0f}), std::logic_error);
  // A value is left over but the layout has no field that could ever take it, so repeating the
  // layout would not end.
  EXPECT_THROW(write(R"("no fields")", {1}), std::logic_error);
  EXPECT_THROW(Layout("I5, (F10.4"), std::logic_error);
}

// Text formed in memory and written to a file later reads as if it had been
// written to the file at once.
TEST(RecordWriterTest, MemoryTextWrittenLaterEqualsDirectWrites) {
  const Layout heading(R"(/, "For itau = ", I5, " F statistic =", F20.6)");
  // Four values for a group of three make this layout wrap, so the comparison also covers a second
  // line within one write.
  const Layout summary(R"(3(F4.1, " , "))");
  // The size comes from the current position, so the file must stand at its end. Reading
  // everything leaves it there again, which lets direct_file be read twice below. The rewind is
  // also what C requires between writing a stream and reading it.
  auto file_text = [](std::FILE* f) {
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    return text;
  };

  std::FILE* direct_file = std::tmpfile();
  RecordWriter direct = RecordWriter::file(direct_file);
  direct.write(heading, {7, 2.5f});
  direct.write(summary, {1.0f, 2.0f, 3.0f, 4.0f});

  std::string memory_text;
  RecordWriter memory = RecordWriter::memory(memory_text);
  memory.write(heading, {7, 2.5f});
  // A copy, because the next write appends to the same string; its length marks where the first
  // record ends.
  const std::string first = memory_text;
  memory.write(summary, {1.0f, 2.0f, 3.0f, 4.0f});
  EXPECT_EQ(first, "\r\nFor itau =     7 F statistic =            2.500000\r\n");

  std::FILE* later_file = std::tmpfile();
  RecordWriter later = RecordWriter::file(later_file);
  // Cut at the record boundary with an empty piece between: write_text must add no line end of its
  // own, as the pieces already hold theirs.
  later.write_text(std::string_view(memory_text).substr(0, first.size()));
  later.write_text("");
  later.write_text(std::string_view(memory_text).substr(first.size()));
  EXPECT_EQ(file_text(later_file), file_text(direct_file));
  EXPECT_EQ(memory_text, file_text(direct_file));
  std::fclose(direct_file);
  std::fclose(later_file);
}

}  // namespace
}  // namespace report
