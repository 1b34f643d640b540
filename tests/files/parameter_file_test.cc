// The parameter file written from its table reads back as the same twelve values.
#include "files/parameter_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace files {
namespace {

TEST(ParameterFile, WrittenFileReadsBackWithoutWarnings) {
  RunParameters p;
  // Values of every width the five columns hold, negative ones included.
  std::int32_t value = 1;
  for (const ParameterRecord& r : kParameterRecords) {
    value = value * 7 % 10007;
    p.*r.field = value - 1300;
  }
  p.n = 99999;
  const std::string text = parameter_file_text(p);
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ASSERT_NE(stream, nullptr);
  InputFile file("written.inp", stream);
  InputWarnings warnings;
  RunParameters back;
  for (const ParameterRecord& r : kParameterRecords) read_record(file, back, r.record, warnings);
  std::fclose(stream);
  for (const ParameterRecord& r : kParameterRecords) {
    EXPECT_EQ(back.*r.field, p.*r.field) << r.name;
    EXPECT_EQ(back.record_line[r.record], r.record) << r.name;
  }
  EXPECT_TRUE(warnings.take_lines().empty());
  EXPECT_EQ(text.substr(0, text.find('\n')), "99999 n: sample length");
}

TEST(ParameterFile, ReadsThroughTheRecordAskedAndNoFurther) {
  RunParameters p;
  std::int32_t value = 0;
  for (const ParameterRecord& r : kParameterRecords) p.*r.field = ++value * 10;
  // The file ends after record 11: reading through it must not ask for more.
  std::string text = parameter_file_text(p);
  text.erase(text.rfind('\n', text.size() - 2) + 1);
  for (const Record last : {records::kRecordIlagdep, records::kRecordNumcause}) {
    std::FILE* stream = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(stream, nullptr);
    InputFile file("short.inp", stream);
    const RunParameters back = read_parameters_through(file, last);
    std::fclose(stream);
    for (const ParameterRecord& r : kParameterRecords) {
      EXPECT_EQ(back.*r.field, r.record <= last ? p.*r.field : 0) << r.name << " through " << last;
    }
  }
}

}  // namespace
}  // namespace files
