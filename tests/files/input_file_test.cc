// Tests of the buffered line reader, its errors and the quoting of input in messages.
#include "files/input_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "report/output_file.h"

namespace files {
namespace {

// The folder is made on the first call and shared by the later ones, so each test must use a file
// name of its own inside it.
std::string temp_dir() {
  static const std::string dir = [] {
    std::string pattern = testing::TempDir() + "/input_file_XXXXXX";
    // mkdtemp replaces the X's inside pattern, so the string returned is the name of the folder
    // really made.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

// An open temporary stream holding `text`, read from its start.
std::FILE* stream_with(const std::string& text) {
  // The caller closes the stream, and closing it also deletes the temporary file.
  std::FILE* f = std::tmpfile();
  if (f == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  // A stream must be repositioned between writing and reading. Without this the reader would start
  // behind the text.
  std::rewind(f);
  return f;
}

// Reads until next_line returns false. Each line is copied into the list, because the same string
// is filled again by the next call.
std::vector<std::string> lines_of(InputFile& file) {
  std::vector<std::string> lines;
  std::string line;
  while (file.next_line(line)) lines.push_back(line);
  return lines;
}

// The reader holds 64 KiB at a time.
constexpr std::size_t kBuffer = 65536;

struct LinesCase {
  std::string label;
  std::string text;
  std::vector<std::string> lines;
};

TEST(InputFile, SplitsLinesAtEveryLineEndAcrossTheBuffer) {
  // One byte short of the buffer, so the next character is the last one the first fill holds. In a
  // + "\r\nb" the CR is byte 65536 and the LF opens the second fill, yet the two must count as one
  // line end.
  const std::string a(kBuffer - 1, 'a');
  // 196615 characters, so the line must be put together from at least four fills.
  const std::string c(3 * kBuffer + 7, 'c');
  // A final line end adds no empty line, but two in a row do: "d\r\re" gives "d", "" and "e". A
  // mark with nothing behind it gives no line at all, and a mark later in the text stays part of
  // its line.
  const LinesCase cases[] = {
      {"empty", "", {}},
      {"one_line_end", "\n", {""}},
      {"no_final_line_end", "x\ny", {"x", "y"}},
      {"each_line_end", "a\r\nb\rc\nd\r\re", {"a", "b", "c", "d", "", "e"}},
      {"byte_order_mark", "\xEF\xBB\xBF" "x\n", {"x"}},
      {"byte_order_mark_alone", "\xEF\xBB\xBF", {}},
      {"mark_only_at_the_start", "x\n\xEF\xBB\xBFy", {"x", "\xEF\xBB\xBFy"}},
      {"cr_lf_split_by_the_buffer", a + "\r\nb", {a, "b"}},
      {"lone_cr_at_the_buffer_end", a + "\rb", {a, "b"}},
      {"lf_at_the_buffer_end", a + "\n\nb", {a, "", "b"}},
      {"line_over_several_buffers", c + "\r\n" + c, {c, c}},
  };
  for (const LinesCase& t : cases) {
    SCOPED_TRACE(t.label);
    std::FILE* f = stream_with(t.text);
    InputFile file("text", f);
    EXPECT_EQ(lines_of(file), t.lines);
    // The call that finds the end of the file must not raise the count, so it equals the number of
    // lines returned.
    EXPECT_EQ(file.line_number(), static_cast<int>(t.lines.size()));
    std::fclose(f);
  }
}

TEST(InputFile, LeavesTheCallersStreamOpen) {
  std::FILE* f = stream_with("x\ny\n");
  {
    InputFile file("text", f);
    EXPECT_EQ(lines_of(file), (std::vector<std::string>{"x", "y"}));
  }
  // The reader has ended with the inner block, so this stream is usable only if its destructor
  // left the stream open.
  std::rewind(f);
  EXPECT_EQ(std::fgetc(f), 'x');
  std::fclose(f);
}

TEST(InputFile, MissingFileIsAnErrorAndIsNotCreated) {
  const std::string path = temp_dir() + "/quorvantelis.inp";
  try {
    InputFile file(path);
    ADD_FAILURE() << "a missing file opened";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), path + ": cannot be opened: No such file or directory");
  }
  // The path must be opened for reading only. A mode that creates files would leave an empty one
  // behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(InputFile, ReadErrorNamesItsCause) {
  const std::string path = temp_dir() + "/a_folder";
  // A folder can be opened for reading on Linux and fails only at the first read. That is why the
  // message expected says "read" where a missing file's says "opened".
  std::filesystem::create_directory(path);
  try {
    InputFile file(path);
    std::string line;
    file.next_line(line);
    ADD_FAILURE() << "a folder read as a file";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), path + ": cannot be read: Is a directory");
  }
}

struct LengthCase {
  std::size_t length;
  bool taken;
};

// A line past the cap stops the read at once, whatever its length, so that
// a stray file of one huge line costs bounded memory.
TEST(InputFile, LineOverTheCapIsAnError) {
  // The length exactly at the cap is still taken, and one character more is refused. The third
  // length shows that the error is the same far above the cap.
  const LengthCase cases[] = {
      {kMaxLineLength, true}, {kMaxLineLength + 1, false}, {4 * kMaxLineLength, false}};
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.length);
    std::FILE* f = stream_with("first\n" + std::string(c.length, 'x') + "\nlast\n");
    InputFile file("data.csv", f);
    std::string line;
    ASSERT_TRUE(file.next_line(line));
    try {
      ASSERT_TRUE(file.next_line(line));
      EXPECT_TRUE(c.taken) << "a line of " << c.length << " characters was taken";
      EXPECT_EQ(line.size(), c.length);
    } catch (const InputError& e) {
      EXPECT_FALSE(c.taken);
      EXPECT_EQ(std::string(e.what()), "data.csv: line 2: longer than 1048576 characters");
    }
    std::fclose(f);
  }
}

// The cut comes after character 40: a text of 40 is kept whole, while 41 or three million
// characters both give 40 characters and three dots, 45 with the quotes.
TEST(QuotedInput, CutsTextAfterFortyCharacters) {
  const std::string forty(40, 'q');
  EXPECT_EQ(quoted_input(""), "''");
  EXPECT_EQ(quoted_input("NA"), "'NA'");
  EXPECT_EQ(quoted_input(forty), "'" + forty + "'");
  EXPECT_EQ(quoted_input(forty + "r"), "'" + forty + "...'");
  EXPECT_EQ(quoted_input(std::string(3'000'000, 'z')), "'" + std::string(40, 'z') + "...'");
}

// The fingerprint covers every byte of the file, the byte-order mark and
// what follows the lines read, across refills of the buffer.
TEST(InputFile, ReadToEndGivesTheWholeFilesDigest) {
  // The literal is split after the mark because the f of "first" is a hex digit and would be taken
  // into the escape before it. The 200000 x's exceed three fills of the buffer (196608), so the
  // digest must carry on from fill to fill.
  const std::string text = "\xEF\xBB\xBF" "first\r\n" + std::string(200000, 'x') + "\nlast";
  std::FILE* f = stream_with(text);
  InputFile file("whole.csv", f);
  std::string line;
  ASSERT_TRUE(file.next_line(line));
  EXPECT_EQ(line, "first");
  // Uses up whatever next_line has not returned, so the next call finds no line.
  file.read_to_end();
  EXPECT_FALSE(file.next_line(line));
  // The count is of raw bytes: it includes the three of the mark and the CR and LF, although the
  // line came back as "first" without them.
  EXPECT_EQ(file.bytes_read(), static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(file.digest(), report::digest_bytes(report::kEmptyDigest, text));
  std::fclose(f);
}

}  // namespace
}  // namespace files
