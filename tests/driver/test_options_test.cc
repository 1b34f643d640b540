// The test's options: the parameters' bootstrap settings, the kernels, the threads, and the
// precision as the command line and the folder's options file choose it.
#include "driver/test_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/run_precision.h"

namespace driver {
namespace {

using numeric::Precision;

TEST(TestOptions, TakeTheParametersTheKernelsAndThreads) {
  files::RunParameters p;
  p.numsim = 499;
  p.iwild = 1;
  p.mindf = 7;
  p.iseed = 4321;
  p.ilagdep = 0;
  RunOptions options;
  options.kernels = numeric::KernelChoice::kPortable;
  const api::TestOptions o = test_options(p, options, Precision::kDouble, 6);
  EXPECT_EQ(o.numsim, 499);
  EXPECT_EQ(o.iwild, 1);
  EXPECT_EQ(o.mindf, 7);
  EXPECT_EQ(o.iseed, 4321);
  EXPECT_EQ(o.ilagdep, 0);
  EXPECT_EQ(o.threads, 6);
  EXPECT_EQ(o.kernels, numeric::KernelChoice::kPortable);
  EXPECT_EQ(o.precision, Precision::kDouble);
}

// From the arguments to the test, as the run goes: the command line read,
// the precision chosen with the folder's options file, the test's options.
TEST(TestOptions, PrecisionOfTheCommandLineOrOptionsFileReachesTheTest) {
  struct Case {
    std::vector<const char*> args;
    std::optional<std::string> options_file;
    Precision expected;
  };
  const Case cases[] = {
      {{}, std::nullopt, Precision::kSingle},
      {{"--precision", "double"}, std::nullopt, Precision::kDouble},
      {{"--precision=single"}, std::nullopt, Precision::kSingle},
      {{"--threads", "2"}, "--precision double\n", Precision::kDouble},
      {{"--precision", "single"}, "--precision double\n", Precision::kSingle},
  };
  const std::string path = testing::TempDir() + "/test_options_test.options";
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"quorvantelis"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(argv) + " " + c.options_file.value_or("(no file)"));
    std::filesystem::remove(path);
    if (c.options_file) std::ofstream(path, std::ios::binary) << *c.options_file;
    const RunOptions options =
        parse_command_line(static_cast<int>(argv.size()), argv.data(), numeric::CpuFeatures{true, true});
    const api::TestOptions o =
        test_options(files::RunParameters{}, options, run_precision(options, path.c_str()), 1);
    EXPECT_EQ(o.precision, c.expected);
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace driver
