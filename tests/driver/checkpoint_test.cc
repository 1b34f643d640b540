// The checkpoint's records: the run's precision kept and given back, a single-precision record
// written as every earlier build wrote it, and a record naming no precision of this program refused.
#include "driver/checkpoint.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/output_file.h"

namespace driver {
namespace {

using numeric::Precision;

// Each test in a folder of its own, the working folder while it runs.
class CheckpointRecords : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "/checkpoint_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  static std::string file_text() {
    std::ifstream in(kCheckpointFileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_, previous_;
};

Checkpoint record_of(Precision precision) {
  Checkpoint c;
  c.parameters = {120, 77};
  c.data = {4096, 1234567890123};
  c.windows_done = 3;
  c.report = {20000, 5};
  c.window_file = {900, 6};
  c.results = {3000, 7};
  c.findings = {0, 2};
  c.precision = precision;
  return c;
}

TEST_F(CheckpointRecords, GiveBackTheRunsPrecision) {
  for (const Precision precision : {Precision::kSingle, Precision::kDouble}) {
    SCOPED_TRACE(static_cast<int>(precision));
    remove_checkpoint();
    CheckpointWriter writer;
    writer.save(record_of(precision), true);
    writer.save(record_of(precision), true);
    const std::vector<Checkpoint> loaded = load_checkpoints();
    ASSERT_EQ(loaded.size(), 2u);
    for (const Checkpoint& c : loaded) {
      EXPECT_EQ(c.precision, precision);
      EXPECT_EQ(c.windows_done, 3);
      EXPECT_EQ(c.data, (Fingerprint{4096, 1234567890123}));
      EXPECT_EQ(c.findings, (std::vector<std::int64_t>{0, 2}));
    }
  }
}

// A single-precision record is one that builds before the choice of a
// precision wrote and read, so that they resume each other's runs; only a
// double-precision record says its precision.
TEST_F(CheckpointRecords, OnlyADoublePrecisionRecordNamesItsPrecision) {
  CheckpointWriter single;
  single.save(record_of(Precision::kSingle), true);
  const std::string text = file_text();
  EXPECT_EQ(text.find("precision"), std::string::npos);
  EXPECT_NE(text.find("\nfindings 2 0 2\ndigest "), std::string::npos) << text.substr(0, 300);
  remove_checkpoint();
  CheckpointWriter doubled;
  doubled.save(record_of(Precision::kDouble), true);
  EXPECT_NE(file_text().find("\nfindings 2 0 2\nprecision double\ndigest "), std::string::npos);
}

// The record of a single-precision run with `line` put before its digest,
// and the digest made anew, as the only record of the file.
void forge_with(const std::string& line) {
  remove_checkpoint();
  {
    CheckpointWriter writer;
    writer.save(record_of(Precision::kSingle), true);
  }
  std::ifstream in(kCheckpointFileName, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string file = read.str();
  ASSERT_EQ(file.size(), 1024u);
  std::string lines = file.substr(0, file.find("digest ")) + line;
  lines += "digest " + std::to_string(report::digest_bytes(report::kEmptyDigest, lines)) + "\n";
  lines.resize(1024, ' ');
  lines.back() = '\n';
  std::ofstream(kCheckpointFileName, std::ios::binary) << lines;
}

// Records whose digest is right but whose precision line this program did
// not write: no record is usable. The line it writes is taken.
TEST_F(CheckpointRecords, RecordOfAnotherPrecisionLineIsRefused) {
  forge_with("precision double\n");
  ASSERT_EQ(load_checkpoints().size(), 1u);
  EXPECT_EQ(load_checkpoints().front().precision, Precision::kDouble);
  for (const char* line : {"precision quad\n", "precision\n", "precision double double\n",
                           "precision double\nprecision double\n", "accuracy double\n"}) {
    SCOPED_TRACE(line);
    forge_with(line);
    try {
      load_checkpoints();
      ADD_FAILURE() << "loaded";
    } catch (const files::InputError& error) {
      EXPECT_EQ(std::string(error.what()),
                "quorvantelis.checkpoint: not a checkpoint this program can use");
    }
  }
}

}  // namespace
}  // namespace driver
