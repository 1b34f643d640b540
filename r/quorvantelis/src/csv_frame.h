// The programs' CSV tables as R data frames.
#pragma once

#include <Rcpp.h>

#include <string>

namespace quorvantelis_r {

// The table `text` holds (a header row of names, then one record a line,
// fields quoted when they hold a comma or a quote) as a data.frame: the
// period and window numbers as integers, names, statistics, notes and labels
// as text, every other column as doubles, each the double its text reads as
// (an empty field NA). A column of another kind that does not read as
// numbers stays text.
Rcpp::DataFrame csv_frame(const std::string& text);

}  // namespace quorvantelis_r
