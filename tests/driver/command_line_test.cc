// The command line: the number of threads, the diagnostic kernel choice, the precision and the
// arguments refused, on CPUs of every kind whatever this one has.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace driver {
namespace {

using numeric::CpuFeatures;
using numeric::KernelChoice;
using numeric::Precision;

// The flags are AVX2, then AVX-512; an avx512 request on kAvx2Only is refused although AVX2 is
// there.
const CpuFeatures kEveryBuild{true, true};
const CpuFeatures kAvx2Only{true, false};
const CpuFeatures kBaseline{false, false};

// `options` decides which way a case goes: with a value, the parse has to succeed and match it;
// without, it has to throw UsageError.
struct CommandLineCase {
  std::string label;
  std::vector<const char*> args;  // after the program name
  // The options read, or none when the arguments are refused with a
  // message naming `named`.
  std::optional<RunOptions> options;
  // Matched as a part of the message, quotes included where the case gives them, so '0' cannot be
  // met by a 0 inside another number. Left empty and unread when options are expected.
  std::string named;
  // Last and with a default, so that only the cases about a lesser CPU have to give it.
  CpuFeatures cpu = kEveryBuild;  // the CPU the command line is read on
};

// GoogleTest finds this by argument type and prints the label where it would otherwise dump the
// object's bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.label; }

class ParseCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLine, ReadsTheOptionsOrRefusesTheArguments) {
  const CommandLineCase& c = GetParam();
  std::vector<const char*> argv = {"quorvantelis"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  // Counted before the null is added: as in main, argv[argc] is the null pointer and not an
  // argument, so a parser that looks one past a final "--threads" meets null.
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  if (c.options) {
    const RunOptions o = parse_command_line(argc, argv.data(), c.cpu);
    EXPECT_EQ(o.threads, c.options->threads);
    EXPECT_EQ(o.kernels, c.options->kernels);
    EXPECT_EQ(o.precision, c.options->precision);
    // Past this point only refused arguments are left.
    return;
  }
  // Caught by hand and not with EXPECT_THROW, because the message is examined too; an exception of
  // another type leaves the try block and fails the test.
  try {
    parse_command_line(argc, argv.data(), c.cpu);
    ADD_FAILURE() << "accepted";
  } catch (const UsageError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// 0 threads stands for no --threads given, as in the "none" case; the parser refuses a 0 typed by
// the user. Precision keeps the default of RunOptions.
RunOptions threads(int n, KernelChoice kernels = KernelChoice::kBest) { return {n, kernels}; }

// Builds on threads(), so the kernels are kBest and a case without --threads expects 0.
RunOptions precision(Precision p, int n = 0) {
  RunOptions o = threads(n);
  o.precision = p;
  return o;
}

// The labels become test names, so they have to be unique and made of letters, digits and
// underscores. The thread limits are met from both sides: 1 and 1024 are accepted, 0 and 1025
// refused, 2147483647 fits an int but not the range, and 99999999999 does not fit a 32-bit int at
// all. An option may be given as "--threads 2" or "--threads=2"; with the second form an empty
// value is refused as '', while a bare "--threads" at the end is refused by the option's name.
// Given twice, --precision keeps the last word.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseCommandLine,
    testing::Values(
        CommandLineCase{"none", {}, threads(0), ""},
        CommandLineCase{"threads_4", {"--threads", "4"}, threads(4), ""},
        CommandLineCase{"threads_equals_2", {"--threads=2"}, threads(2), ""},
        CommandLineCase{"threads_1", {"--threads", "1"}, threads(1), ""},
        CommandLineCase{"kernels_portable", {"--kernels", "portable"},
                        threads(0, KernelChoice::kPortable), ""},
        CommandLineCase{"kernels_and_threads", {"--kernels", "portable", "--threads=3"},
                        threads(3, KernelChoice::kPortable), ""},
        CommandLineCase{"threads_0", {"--threads", "0"}, std::nullopt, "'0'"},
        CommandLineCase{"threads_negative", {"--threads", "-1"}, std::nullopt, "'-1'"},
        CommandLineCase{"threads_equals_negative", {"--threads=-3"}, std::nullopt, "'-3'"},
        CommandLineCase{"threads_not_a_number", {"--threads", "x"}, std::nullopt, "'x'"},
        CommandLineCase{"threads_trailing_text", {"--threads", "4x"}, std::nullopt, "'4x'"},
        CommandLineCase{"threads_too_large", {"--threads", "99999999999"}, std::nullopt,
                        "'99999999999'"},
        CommandLineCase{"threads_most", {"--threads", "1024"}, threads(1024), ""},
        CommandLineCase{"threads_beyond_the_most", {"--threads", "1025"}, std::nullopt,
                        "from 1 to 1024, not '1025'"},
        CommandLineCase{"threads_largest_int", {"--threads=2147483647"}, std::nullopt,
                        "'2147483647'"},
        CommandLineCase{"threads_equals_nothing", {"--threads="}, std::nullopt, "''"},
        CommandLineCase{"threads_without_value", {"--threads"}, std::nullopt, "--threads"},
        CommandLineCase{"threads_value_missing_after_kernels", {"--kernels", "portable", "--threads"},
                        std::nullopt, "--threads"},
        CommandLineCase{"unknown_option", {"--fast"}, std::nullopt, "'--fast'"},
        CommandLineCase{"kernels_avx2", {"--kernels", "avx2"}, threads(0, KernelChoice::kAvx2), ""},
        CommandLineCase{"kernels_avx512", {"--kernels", "avx512"}, threads(0, KernelChoice::kAvx512), ""},
        CommandLineCase{"kernels_equals_avx512", {"--kernels=avx512", "--threads", "2"},
                        threads(2, KernelChoice::kAvx512), ""},
        CommandLineCase{"kernels_portable_on_the_baseline", {"--kernels", "portable"},
                        threads(0, KernelChoice::kPortable), "", kBaseline},
        CommandLineCase{"kernels_avx2_on_the_baseline", {"--kernels", "avx2"}, std::nullopt,
                        "--kernels avx2 needs a CPU with AVX2, which this one lacks", kBaseline},
        CommandLineCase{"kernels_avx512_without_avx512", {"--kernels", "avx512"}, std::nullopt,
                        "--kernels avx512 needs a CPU with AVX-512 F, VL and DQ, which this one lacks",
                        kAvx2Only},
        CommandLineCase{"kernels_avx512_equals_without_avx512", {"--kernels=avx512"}, std::nullopt,
                        "--kernels avx512 needs", kAvx2Only},
        CommandLineCase{"kernels_other_build", {"--kernels", "sse4"}, std::nullopt,
                        "--kernels takes portable, avx2 or avx512, not 'sse4'"},
        CommandLineCase{"kernels_equals_nothing", {"--kernels="}, std::nullopt, "not ''"},
        CommandLineCase{"kernels_without_value", {"--kernels"}, std::nullopt, "--kernels"},
        CommandLineCase{"precision_double", {"--precision", "double"}, precision(Precision::kDouble), ""},
        CommandLineCase{"precision_single", {"--precision", "single"}, precision(Precision::kSingle), ""},
        CommandLineCase{"precision_equals_double_and_threads", {"--threads", "2", "--precision=double"},
                        precision(Precision::kDouble, 2), ""},
        CommandLineCase{"precision_last_given_holds", {"--precision", "double", "--precision", "single"},
                        precision(Precision::kSingle), ""},
        CommandLineCase{"precision_other_word", {"--precision", "quad"}, std::nullopt,
                        "--precision takes single or double, not 'quad'"},
        CommandLineCase{"precision_capitalised", {"--precision=Double"}, std::nullopt, "not 'Double'"},
        CommandLineCase{"precision_equals_nothing", {"--precision="}, std::nullopt, "not ''"},
        CommandLineCase{"precision_without_value", {"--precision"}, std::nullopt,
                        "--precision needs single or double"}),
    [](const testing::TestParamInfo<CommandLineCase>& param) { return param.param.label; });

}  // namespace
}  // namespace driver
