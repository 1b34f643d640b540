// Reading and checking the lag options.
#include "prepare/lag_options.h"

namespace prepare {

// Reads --lags as a criterion's name or, failing that, as a number from 0 to kMostLags, and checks
// the lag options against each other. The check needs the complete set of options given, because
// --max-lags may stand after --lags.
void read_lags(PrepareOptions& options, const OptionValue& value) {
  options.lag_criterion = lag_criterion_named(value.raw());
  if (!options.lag_criterion) options.lags = value.whole_number(0, kMostLags);
}

void check_lag_options(const PrepareOptions& options, const std::set<std::string>& given,
                       std::string_view program) {
  if (options.lag_criterion && !given.contains("--max-lags")) {
    usage_error(program, "--lags " + std::string(lag_criterion_name(*options.lag_criterion)) +
                             " needs --max-lags M, the largest order it compares");
  }
  if (!options.lag_criterion && given.contains("--max-lags")) {
    usage_error(program, "--max-lags needs --lags aic, bic or hq to choose the order by");
  }
  // Not asked with a criterion, since the order is still open then.
  if (!options.lag_criterion && options.cause_lag_count() < 1) {
    usage_error(program, "--lags 0 needs --cause-lags 1 or more: the causing series need a lag");
  }
}

}  // namespace prepare
