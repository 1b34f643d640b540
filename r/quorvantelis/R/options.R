# The one place where the R arguments become the preparation's options
# (quorvantelis-prepare's command line), read field by field by the C++
# layer (src/run_options.cc).

.lag_criteria <- c("aic", "bic", "hq")

.whole <- function(name, value, null_ok = TRUE) {
  if (is.null(value) && null_ok) return(NULL)
  if (!is.numeric(value) || length(value) != 1L || is.na(value) || value != round(value))
    stop(sprintf("%s is a whole number, not %s", name, deparse(value)), call. = FALSE)
  as.integer(value)
}

.flag <- function(name, value) {
  if (!is.logical(value) || length(value) != 1L || is.na(value))
    stop(sprintf("%s is TRUE or FALSE", name), call. = FALSE)
  value
}

.names <- function(value) if (is.null(value)) character() else as.character(value)

# transform: one kind for every series used ("log-diff"), or a kind for each
# named series (c(gdp = "log", m1 = "diff")).
.transform_options <- function(transform) {
  if (is.null(transform)) return(list())
  transform <- unlist(transform)
  if (!is.character(transform))
    stop("transform is a kind (log, diff, log-diff, pct) or a vector of kinds named by series",
         call. = FALSE)
  if (is.null(names(transform))) {
    if (length(transform) != 1L)
      stop("transform for every series is one kind; name the series of each kind", call. = FALSE)
    return(list(transform_all = transform))
  }
  list(transform_series = names(transform), transform_kinds = unname(transform))
}

# lags: an order, or a criterion choosing one from 1 to max_lags.
.lag_options <- function(lags, max_lags) {
  if (is.character(lags)) {
    if (length(lags) != 1L || !lags %in% .lag_criteria)
      stop(sprintf("lags is a number of lags or one of %s, not %s",
                   paste(.lag_criteria, collapse = ", "), deparse(lags)), call. = FALSE)
    if (is.null(max_lags))
      stop(sprintf("lags = \"%s\" chooses from 1 to max_lags: give max_lags", lags),
           call. = FALSE)
    return(list(lags = 0L, lag_criterion = lags, max_lags = .whole("max_lags", max_lags)))
  }
  list(lags = .whole("lags", lags, null_ok = FALSE), max_lags = .whole("max_lags", max_lags))
}

.sample_options <- function(lags, cause_lags = NULL, exog = NULL, constant = TRUE,
                            date = NULL, window = NULL, numsim = 999, wild = FALSE,
                            seed = 12345, mindf = NULL, lags_from_draws = FALSE,
                            transform = NULL, augment = 0, missing = "refuse",
                            precision = "single", max_lags = NULL, frequency = NULL) {
  missing <- match.arg(missing, c("refuse", "omit"))
  precision <- match.arg(precision, c("single", "double"))
  c(.lag_options(lags, max_lags),
    list(cause_lags = .whole("cause_lags", cause_lags),
         exog = .names(exog),
         augment = .whole("augment", augment),
         constant = .flag("constant", constant),
         date = date,
         frequency = frequency,
         omit_missing = missing == "omit",
         window = .whole("window", window),
         numsim = .whole("numsim", numsim, null_ok = FALSE),
         wild = .flag("wild", wild),
         seed = .whole("seed", seed, null_ok = FALSE),
         mindf = .whole("mindf", mindf),
         lags_from_draws = .flag("lags_from_draws", lags_from_draws),
         precision = precision),
    .transform_options(transform))
}

.threads <- function(threads) {
  if (is.null(threads)) .qv_available_cpus() else .whole("threads", threads, null_ok = FALSE)
}
