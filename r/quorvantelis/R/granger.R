#' @useDynLib quorvantelis, .registration = TRUE
NULL

# The dependent variable and the causes of `y ~ x1 + x2`.
.formula_names <- function(formula) {
  if (!inherits(formula, "formula") || length(formula) != 3L)
    stop("formula is dependent ~ cause (+ cause ...)", call. = FALSE)
  dependent <- all.vars(formula[[2L]])
  causes <- attr(stats::terms(formula), "term.labels")
  if (length(dependent) != 1L || length(causes) == 0L)
    stop("formula is dependent ~ cause (+ cause ...)", call. = FALSE)
  list(dependent = dependent, causes = causes)
}

.warn_all <- function(lines) for (line in lines) warning(line, call. = FALSE)

.granger_one <- function(names, series, options, threads, verbose, numsim, lags,
                         cause_lags) {
  options$dependent <- names$dependent
  options$causes <- names$causes
  outcome <- .qv_granger(series$values, series$date_name, series$dates, options, threads,
                         verbose)
  .warn_all(outcome$warnings)
  structure(c(outcome, list(dependent = names$dependent, causes = names$causes,
                            numsim = numsim, lags = lags,
                            cause_lags = cause_lags)),
            class = "qv_granger")
}

qv_granger <- function(formula, data, lags, cause_lags = NULL, exog = NULL, constant = TRUE,
                       date = NULL, window = NULL, numsim = 999, wild = FALSE, seed = 12345,
                       mindf = NULL, lags_from_draws = FALSE, transform = NULL, augment = 0,
                       missing = "refuse", precision = "single", threads = NULL,
                       max_lags = NULL, verbose = FALSE) {
  call <- match.call()
  names <- .formula_names(formula)
  series <- .series(data, date)
  threads <- .threads(threads)
  verbose <- .flag("verbose", verbose)
  one <- function(order) {
    options <- .sample_options(order, cause_lags, exog, constant, series$date, window, numsim,
                               wild, seed, mindf, lags_from_draws, transform, augment,
                               missing, precision, max_lags, series$frequency)
    result <- .granger_one(names, series, options, threads, verbose, numsim, order,
                           cause_lags)
    result$call <- call
    result
  }
  if (is.numeric(lags) && length(lags) > 1L)
    return(structure(lapply(lags, one), names = paste0("lags_", lags),
                     class = "qv_granger_list"))
  one(lags)
}

qv_pairs <- function(data, lags, series = NULL, ..., adjust = "bh", threads = NULL,
                     verbose = FALSE) {
  sample <- list(...)
  columns <- .series(data, sample$date)
  sample$date <- columns$date
  sample$frequency <- columns$frequency
  options <- do.call(.sample_options, c(list(lags = lags), sample))
  options$series <- .names(series)
  options$adjust <- match.arg(adjust, c("bh", "holm", "bonferroni", "none"))
  tables <- .qv_pairs(columns$values, columns$date_name, columns$dates, options,
                      .threads(threads), .flag("verbose", verbose))
  .qv_read_table(tables$results)
}
