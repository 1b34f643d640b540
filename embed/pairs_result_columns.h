// pairs_results.csv as columns, each number the double its text reads as.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace embed {

// The table's columns in its order, one entry a row. A caller that builds a
// data frame takes these instead of reading the text field by field, which
// for thousands of pairs takes longer than testing them.
struct PairsResultColumns {
  std::vector<std::string> dependent, cause;
  std::vector<std::int64_t> window, first, last;
  std::vector<std::string> statistic;
  // NaN for an empty field.
  std::vector<double> value, p_bootstrap, p_theory, p_bootstrap_adjusted, p_theory_adjusted;
  std::vector<std::string> note;
};

// The columns of `text`, a whole pairs_results.csv: its fields unquoted,
// its numbers read as correctly rounded doubles (NaN, Inf and -Inf as the
// program writes them). Throws std::invalid_argument for a header that is
// not the table's, a row of the wrong length or a field that is not its
// column's kind: the text is not a table the program wrote.
PairsResultColumns pairs_result_columns(std::string_view text);

}  // namespace embed
