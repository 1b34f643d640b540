// Reading the R layer's option list: one field of PrepareOptions a name.
#include "run_options.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/precision_name.h"
#include "prepare/lag_criterion.h"
#include "prepare/transforms.h"

namespace quorvantelis_r {
namespace {

// A name that is absent and a name set to NULL both count as not given. The name is tested first
// because looking up an absent one throws.
bool given(const Rcpp::List& list, const char* name) {
  return list.containsElementNamed(name) && !Rf_isNull(list[name]);
}

// Not given stays distinct from 0 here; the caller decides whether the two mean the same.
std::optional<int> optional_int(const Rcpp::List& list, const char* name) {
  if (!given(list, name)) return std::nullopt;
  return Rcpp::as<int>(list[name]);
}

std::vector<std::string> names_of(const Rcpp::List& list, const char* name) {
  if (!given(list, name)) return {};
  return Rcpp::as<std::vector<std::string>>(list[name]);
}

// Rcpp::stop throws, so the criterion is read only when the name was known. The other name readers
// below work the same way.
prepare::LagCriterion lag_criterion(const std::string& name) {
  const std::optional<prepare::LagCriterion> criterion = prepare::lag_criterion_named(name);
  if (!criterion)
    Rcpp::stop("lags is a number of lags or one of aic, bic, hq, not \"" + name + "\"");
  return *criterion;
}

prepare::Transform transform(const std::string& name) {
  const std::optional<prepare::Transform> kind = prepare::transform_named(name);
  if (!kind) Rcpp::stop("a transform is log, diff, log-diff or pct, not \"" + name + "\"");
  return *kind;
}

// transform_all: one transform for every series used; transform_series and
// transform_kinds: each named series' own, gathered by kind as the options
// --log, --diff, --log-diff and --pct gather them.
prepare::SeriesTransforms series_transforms(const Rcpp::List& list) {
  prepare::SeriesTransforms transforms;
  if (given(list, "transform_all"))
    transforms.all = transform(Rcpp::as<std::string>(list["transform_all"]));
  const std::vector<std::string> series = names_of(list, "transform_series");
  const std::vector<std::string> kinds = names_of(list, "transform_kinds");
  // The map gathers the series of each kind but sorts its keys, so kind_order keeps the order in
  // which the kinds first appear. Series a, b, c with kinds log, diff, log give --log with a and
  // c, then --diff with b.
  std::map<std::string, std::vector<std::string>> by_kind;
  std::vector<std::string> kind_order;
  // The two lists run in parallel, and kinds[i] is read without a length check: the caller must
  // give at least as many kinds as series.
  for (std::size_t i = 0; i < series.size(); ++i) {
    // This test has to come before the next line, where operator[] inserts the kind.
    if (!by_kind.contains(kinds[i])) kind_order.push_back(kinds[i]);
    by_kind[kinds[i]].push_back(series[i]);
  }
  for (const std::string& kind : kind_order)
    transforms.named.push_back({"--" + kind, by_kind[kind], transform(kind)});
  return transforms;
}

numeric::Precision precision(const std::string& name) {
  const std::optional<numeric::Precision> p = files::precision_named(name);
  if (!p) Rcpp::stop("precision is \"single\" or \"double\", not \"" + name + "\"");
  return *p;
}

}  // namespace

// Fields read without `given` or an optional reader, such as constant, numsim and seed, must be in
// the list: an absent name is an error from Rcpp, not a default. The rest may be left out or NULL.
void read_sample_options(const Rcpp::List& list, prepare::PrepareOptions& o) {
  o.dependent = given(list, "dependent") ? Rcpp::as<std::string>(list["dependent"]) : "";
  o.causes = names_of(list, "causes");
  o.exog = names_of(list, "exog");
  // A criterion takes precedence: when one is given, "lags" is not read and need not be there, and
  // o.lags keeps its initial value.
  if (given(list, "lag_criterion")) {
    o.lag_criterion = lag_criterion(Rcpp::as<std::string>(list["lag_criterion"]));
  } else {
    o.lags = Rcpp::as<int>(list["lags"]);
  }
  // For max_lags, augment and frequency, not given becomes 0 and can no longer be told from a 0
  // the user typed. cause_lags, window and mindf stay optional, so that difference reaches the
  // code that uses them.
  o.max_lags = optional_int(list, "max_lags").value_or(0);
  o.cause_lags = optional_int(list, "cause_lags");
  o.augment = optional_int(list, "augment").value_or(0);
  o.constant = Rcpp::as<bool>(list["constant"]);
  o.date = given(list, "date") ? Rcpp::as<std::string>(list["date"]) : "";
  o.frequency = optional_int(list, "frequency").value_or(0);
  o.transforms = series_transforms(list);
  o.omit_missing = Rcpp::as<bool>(list["omit_missing"]);
  o.window = optional_int(list, "window");
  o.numsim = Rcpp::as<int>(list["numsim"]);
  o.wild = Rcpp::as<bool>(list["wild"]);
  o.seed = Rcpp::as<int>(list["seed"]);
  o.mindf = optional_int(list, "mindf");
  o.lags_from_draws = Rcpp::as<bool>(list["lags_from_draws"]);
  o.precision = precision(Rcpp::as<std::string>(list["precision"]));
}

pairs::PairsOptions pairs_options(const Rcpp::List& list) {
  pairs::PairsOptions o;
  // PairsOptions is passed as the PrepareOptions it extends, so the shared fields are filled in
  // place by the same reader and both kinds of run accept the same values for them.
  read_sample_options(list, o);
  o.series_names = names_of(list, "series");
  const std::string adjust = Rcpp::as<std::string>(list["adjust"]);
  const std::optional<pairs::Adjustment> a = pairs::adjustment_named(adjust);
  if (!a) Rcpp::stop("adjust is bh, holm, bonferroni or none, not \"" + adjust + "\"");
  o.adjust = *a;
  return o;
}

embed::SeriesColumns series_columns(const Rcpp::List& values, const std::string& date_name,
                                    const std::vector<std::string>& dates) {
  embed::SeriesColumns columns;
  columns.names = Rcpp::as<std::vector<std::string>>(values.names());
  // Values are appended in list order, so values[i] belongs to names[i]. Each vector is copied out
  // of R, integers becoming doubles, which lets a worker thread read the columns without touching
  // R.
  for (R_xlen_t i = 0; i < values.size(); ++i)
    columns.values.push_back(Rcpp::as<std::vector<double>>(values[i]));
  columns.date_name = date_name;
  columns.dates = dates;
  return columns;
}

}  // namespace quorvantelis_r
