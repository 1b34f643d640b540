// The options file: the precision it gives, on which line, and one message naming the line for
// anything else.
#include "files/options_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace files {
namespace {

using numeric::Precision;

// The stream is closed on both ways out, and an error is thrown on unchanged so that the tests can
// check its message. The const_cast does not lead to a write, as the stream is opened for reading
// only.
FolderOptions read_back(const std::string& text) {
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  InputFile file("quorvantelis.options", stream);
  try {
    FolderOptions options = read_options_file(file);
    std::fclose(stream);
    return options;
  } catch (...) {
    std::fclose(stream);
    throw;
  }
}

TEST(OptionsFile, GivesThePrecisionAndItsLine) {
  struct Case {
    std::string text;
    std::optional<Precision> precision;
    int line;
  };
  const Case cases[] = {
      {"", std::nullopt, 0},
      {"\n# nothing asked\n\n", std::nullopt, 0},
      {"--precision double\n", Precision::kDouble, 1},
      {"--precision=single", Precision::kSingle, 1},
      {"# written by hand\r\n  --precision \t double  \r\n\r\n", Precision::kDouble, 2},
      {"\n\n--precision=double\n# the end\n", Precision::kDouble, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FolderOptions options = read_back(c.text);
    EXPECT_EQ(options.precision, c.precision);
    EXPECT_EQ(options.precision_line, c.line);
  }
}

// The writer and the reader must agree on the word for each precision, so a new one has to be
// added to both.
TEST(OptionsFile, WrittenTextReadsBackAsItsPrecision) {
  for (const Precision p : {Precision::kSingle, Precision::kDouble}) {
    const std::string text = options_file_text(p);
    EXPECT_EQ(text, std::string("--precision ") + precision_name(p) + "\n");
    EXPECT_EQ(read_back(text).precision, p);
  }
}

TEST(OptionsFile, AnythingElseIsRefusedNamingTheLine) {
  // The value is all the text after the option, so "double extra" is refused as a whole and is not
  // read as double. A missing value is quoted as ''. The option's name must match in full:
  // "--precisions" is another option. When the option is repeated, the error stands at the second
  // line and names the first.
  const std::string cases[][2] = {
      {"--precision quad\n", "quorvantelis.options: line 1: --precision takes single or double, not 'quad'"},
      {"# a comment\n--precision=\n", "quorvantelis.options: line 2: --precision takes single or double, not ''"},
      {"--precision\n", "quorvantelis.options: line 1: --precision takes single or double, not ''"},
      {"--precision double extra\n",
       "quorvantelis.options: line 1: --precision takes single or double, not 'double extra'"},
      {"--threads 4\n", "quorvantelis.options: line 1: only --precision is taken here, not '--threads 4'"},
      {"--precisions double\n",
       "quorvantelis.options: line 1: only --precision is taken here, not '--precisions double'"},
      {"double\n", "quorvantelis.options: line 1: only --precision is taken here, not 'double'"},
      {"--precision double\n\n--precision single\n",
       "quorvantelis.options: line 3: --precision is given twice (line 1 gives it too)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      read_back(text);
      ADD_FAILURE() << "no error";
    } catch (const InputError& error) {
      // The whole message is compared, so any change of its wording must be made here too.
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

}  // namespace
}  // namespace files
