// Reading options by the command line's rules.
#include "embed/option_arguments.h"

#include <set>

#include "embed/user_error.h"
#include "prepare/lag_options.h"
#include "prepare/option_reading.h"

namespace embed {

// Lays the strings out as a C-style argument vector, has the preparation's own reader fill
// `options` from it, then checks the lag options together, with any exception leaving through
// rethrow_as_user_error.
void read_option_arguments(prepare::PrepareOptions& options,
                           const std::vector<std::string>& arguments, const char* program) {
  // The program takes slot 0, as in main, so {"--lags", "aic"} gives a count of 3; the pointers
  // borrow the strings of `arguments`.
  std::vector<const char*> argv = {program};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    std::set<std::string> given = prepare::read_arguments<prepare::PrepareOptions>(
        static_cast<int>(argv.size()), argv.data(),
        std::span<const prepare::OptionRule<prepare::PrepareOptions>>(),
        prepare::sample_option_rules(), program, options);
    given.insert("--lags");
    prepare::check_lag_options(options, given, program);
  } catch (...) {
    rethrow_as_user_error(program);
  }
}

}  // namespace embed
