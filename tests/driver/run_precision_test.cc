// A run's precision: the command line's, else the options file's, else single; a distributed run
// refuses an options file that asks for a precision its ranks were not given.
#include "driver/run_precision.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "driver/cluster_link.h"

namespace driver {
namespace {

using numeric::Precision;

// A run of several processes, as far as the choice of precision sees it.
class NoOtherProcesses final : public ClusterLink {
 public:
  // The cases need only a cluster pointer that is not null, so there is no tester to hand back.
  engine::RunRemoteTesters connect(const files::SampleData&, engine::DesignSize) override {
    return nullptr;
  }
};

struct Case {
  const char* label;
  // Empty when the command line names no precision, which is what lets the options file count.
  std::optional<Precision> command_line;
  std::optional<std::string> options_file;  // none: no file
  bool distributed;
  std::optional<Precision> chosen;  // none: refused with `message`
  std::string message;
};

TEST(RunPrecision, CommandLineThenOptionsFileThenSingle) {
  // The path is part of the expected messages, so it is built before the cases.
  const std::string path = testing::TempDir() + "/run_precision_test.options";
  NoOtherProcesses cluster;
  const std::string refused =
      path +
      ": line 2: quorvantelis-mpi takes the precision from the command line of every rank, not "
      "from this file: give them --precision double";
  // The distributed cases differ by what ranks without the option would use: a file asking for
  // single agrees with the default and passes, one asking for double is refused unless the command
  // line says double too.
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt, false, Precision::kSingle, ""},
      {"command line", Precision::kDouble, std::nullopt, false, Precision::kDouble, ""},
      {"file", std::nullopt, "--precision double\n", false, Precision::kDouble, ""},
      {"file without it", std::nullopt, "# none\n", false, Precision::kSingle, ""},
      {"command line over file", Precision::kSingle, "--precision double\n", false,
       Precision::kSingle, ""},
      {"command line over a bad file", Precision::kDouble, "--threads 3\n", false,
       Precision::kDouble, ""},
      {"bad file", std::nullopt, "--precision quad\n", false, std::nullopt,
       path + ": line 1: --precision takes single or double, not 'quad'"},
      {"distributed, file single", std::nullopt, "--precision single\n", true, Precision::kSingle,
       ""},
      {"distributed, file double", std::nullopt, "# for the runs\n--precision double\n", true,
       std::nullopt, refused},
      {"distributed, command line double", Precision::kDouble, "--precision double\n", true,
       Precision::kDouble, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Otherwise a case without a file would read the one the case before it left.
    std::filesystem::remove(path);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // run_precision opens it.
    if (c.options_file) std::ofstream(path, std::ios::binary) << *c.options_file;
    RunOptions options;
    options.precision = c.command_line;
    // The pointer alone makes the run distributed; otherwise it keeps its default.
    if (c.distributed) options.cluster = &cluster;
    if (c.chosen) {
      EXPECT_EQ(run_precision(options, path.c_str()), *c.chosen);
      continue;
    }
    try {
      run_precision(options, path.c_str());
      ADD_FAILURE() << "not refused";
    } catch (const files::InputError& error) {
      // Compares the whole text, so the path, the line number and the advice must all match.
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace driver
