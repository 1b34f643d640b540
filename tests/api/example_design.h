// The shipped example's design as the api takes it: the log chicken count,
// its two lags, a constant and two lags of the log egg count.
#pragma once

#include <string>

#include "api/design.h"
#include "support/csv_rows.h"

namespace api {

inline TestDesign example_design() {
  const auto rows =
      support::csv_rows(std::string(QUORVANTELIS_SOURCE_DIR) + "/examples/quorvantelis_data.csv");
  TestDesign d;
  const std::size_t n = rows.size();
  d.x.resize(n * 5);
  for (std::size_t t = 0; t < n; ++t) {
    d.y.push_back(std::stod(rows[t][0]));
    for (std::size_t j = 0; j < 5; ++j) d.x[j * n + t] = std::stod(rows[t][j + 1]);
  }
  d.names = {"lnchick", "lnchic_1", "lnchic_2", "const", "lnegg_1", "lnegg_2"};
  d.numlag = 2;
  d.numcause = 2;
  return d;
}

}  // namespace api
