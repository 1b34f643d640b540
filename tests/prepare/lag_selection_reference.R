# The information criteria of the lag choice, from lm() fits on the common
# sample of every order 1 .. max_lags (the periods the largest order leaves):
# one line per case and order, the numbers with 17 significant digits.
#
#   Rscript lag_selection_reference.R FIXTURE_DIR > lag_selection_reference.csv
#
# The cases are those of lag_selection_cases.csv in FIXTURE_DIR, beside the
# panels. A case's causes and exog are separated by "+"; an empty cause_lags makes
# the causes' lags follow the order. AIC = ln(ssr/T) + 2k/T,
# BIC = ln(ssr/T) + k ln(T)/T, HQ = ln(ssr/T) + 2k ln(ln T)/T, with k the
# coefficients and T the common sample's periods.
dir <- commandArgs(trailingOnly = TRUE)[1]
cases <- read.csv(file.path(dir, "lag_selection_cases.csv"), colClasses = "character")

lagged <- function(x, lag, rows) x[rows - lag]

cat("case,max_lags,lags,T,k,ssr,aic,bic,hq\n")
for (i in seq_len(nrow(cases))) {
  case <- cases[i, ]
  data <- read.csv(file.path(dir, paste0(case$panel, ".csv")))
  causes <- strsplit(case$causes, "+", fixed = TRUE)[[1]]
  exog <- if (case$exog == "") character() else strsplit(case$exog, "+", fixed = TRUE)[[1]]
  max_lags <- as.integer(case$max_lags)
  cause_lags <- function(p) if (case$cause_lags == "") p else as.integer(case$cause_lags)
  reach <- max(max_lags, cause_lags(max_lags))
  rows <- (reach + 1):nrow(data)
  y <- data[[case$dependent]][rows]
  for (p in 1:max_lags) {
    x <- list()
    for (j in 1:p) x[[paste0("y_", j)]] <- lagged(data[[case$dependent]], j, rows)
    for (name in exog) x[[name]] <- data[[name]][rows]
    for (name in causes) {
      for (j in 1:cause_lags(p)) x[[paste0(name, "_", j)]] <- lagged(data[[name]], j, rows)
    }
    x <- as.matrix(as.data.frame(x))
    fit <- if (case$constant == "1") lm(y ~ x) else lm(y ~ x - 1)
    ssr <- sum(residuals(fit)^2)
    n <- length(y)
    k <- length(coef(fit))
    base <- log(ssr / n)
    cat(sprintf("%s,%d,%d,%d,%d,%.17g,%.17g,%.17g,%.17g\n", case$case, max_lags, p, n, k,
                ssr, base + 2 * k / n, base + k * log(n) / n, base + 2 * k * log(log(n)) / n))
  }
}
