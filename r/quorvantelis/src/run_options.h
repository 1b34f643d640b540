// The R functions' arguments as the preparation's options.
#pragma once

#include <Rcpp.h>

#include "embed/series_columns.h"
#include "pairs/command_line.h"
#include "prepare/command_line.h"

namespace quorvantelis_r {

// The options every preparation shares, from the named list the R layer
// builds (R/options.R): the fields of quorvantelis-prepare's command line.
// Stops with R's error for a name no option of its kind has.
void read_sample_options(const Rcpp::List& list, prepare::PrepareOptions& options);

// quorvantelis-pairs' options: the sample's, the series to pair and the
// p-values' adjustment.
pairs::PairsOptions pairs_options(const Rcpp::List& list);

// The series of a named list of numeric vectors, labelled by `dates` when
// `date_name` is not empty.
embed::SeriesColumns series_columns(const Rcpp::List& values, const std::string& date_name,
                                    const std::vector<std::string>& dates);

}  // namespace quorvantelis_r
