// What a run throws becomes its exit status and one line on standard error, never an abort.
#include "driver/exit_status.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "api/errors.h"
#include "driver/command_line.h"
#include "files/input_file.h"
#include "report/output_file.h"

namespace driver {
namespace {

// Runs exit_status on callables that return or throw, and compares both the status it returns and
// the text it puts on standard error. One case returns 0, one carries an empty reason and prints
// nothing, and the rest throw something that must become a single prefixed line. The table holds
// the callables as std::function, so one loop serves them all. A throwing lambda spells out its
// int return type, since it would otherwise be deduced as void and not convert.
struct Case {
  const char* label;
  std::function<int()> run;
  int status;
  std::string line;  // on standard error, its newline included; empty: nothing
};

TEST(ExitStatus, EveryThrownKindIsAStatusAndOneLine) {
  const Case cases[] = {
      {"a clean run", [] { return 0; }, 0, ""},
      {"a stop with its reason", []() -> int { throw RunStopped{kParameterError, "p.inp: line 3: n"}; },
       kParameterError, "quorvantelis: p.inp: line 3: n\n"},
      {"a stop told already", []() -> int { throw RunStopped{kClusterFailure, ""}; }, kClusterFailure,
       ""},
      {"a usage error", []() -> int { throw UsageError("--threads takes a number"); }, kInputError,
       "quorvantelis: --threads takes a number\n"},
      {"an input error", []() -> int { throw files::InputError("data.csv: line 2: a value"); }, kInputError,
       "quorvantelis: data.csv: line 2: a value\n"},
      {"an output error", []() -> int { throw report::OutputError("out: cannot be written"); },
       kOutputError, "quorvantelis: out: cannot be written\n"},
      {"a design the test refuses",
       []() -> int { throw api::TestError("numsim must be at least 1"); }, kParameterError,
       "quorvantelis: numsim must be at least 1\n"},
      {"memory short", []() -> int { throw std::bad_alloc(); }, kOutOfMemory,
       "quorvantelis: out of memory\n"},
      {"an exception of another kind", []() -> int { throw std::out_of_range("vector::at"); },
       kInternalError, "quorvantelis: internal error: vector::at\n"},
      {"something that is no exception", []() -> int { throw 42; }, kInternalError,
       "quorvantelis: internal error: an exception of no known kind\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The capture starts before the call and ends when the text is fetched. GoogleTest allows one
    // capture of standard error at a time, so the fetch must happen in each round before the next
    // capture starts.
    testing::internal::CaptureStderr();
    const int status = exit_status(c.run);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
}  // namespace driver
