// Options given as the command line gives them, for callers that name them as it does.
#pragma once

#include <string>
#include <vector>

#include "prepare/command_line.h"

namespace embed {

// Sets in `options` what `arguments` ask for, each option and then its
// value as separate arguments ("--log-diff", "gdp,m1", "--lags", "aic"),
// by the rules quorvantelis-prepare and quorvantelis-pairs read their
// sample's options with, so that a value means what it means on their
// command line; then checks the lag options together as `program` does,
// the lags set already counting as given. Throws UserError of `program`
// with its line for what it would refuse.
void read_option_arguments(prepare::PrepareOptions& options,
                           const std::vector<std::string>& arguments, const char* program);

}  // namespace embed
