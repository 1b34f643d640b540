# Which regressors R's lm() leaves out as aliased, for a table of designs:
# writes aliased_columns_cases.txt beside this script. Each case is
#
#   case NAME N K
#   aliased a_1 ... a_K     (1 where coef(lm(y ~ 0 + X)) is NA)
#   N rows of X, each value as %.17g
#
#   Rscript tests/numeric/aliased_columns_reference.R
#
# lm() takes the columns in order and leaves one out when its residual after
# the kept columns before it has at most 1e-7 of the column's norm, so the
# printout shows, per case, that residual's share of the column's sum of
# squares for each aliased column, and the smallest among the kept.
set.seed(20240611)
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
path <- file.path(dirname(normalizePath(script)), "aliased_columns_cases.txt")

aliased <- function(X) unname(is.na(coef(lm(rnorm(nrow(X)) ~ 0 + X))))
# Residual sum of squares of each column after the kept columns before it,
# over its own sum of squares (0 for a zero column).
residual_share <- function(X, out) {
  sapply(seq_len(ncol(X)), function(j) {
    keep <- which(!out[seq_len(j - 1)])
    r <- if (length(keep)) lm.fit(X[, keep, drop = FALSE], X[, j])$residuals else X[, j]
    if (sum(X[, j]^2) == 0) 0 else sum(r^2) / sum(X[, j]^2)
  })
}

cases <- list()
n <- 60
u <- rnorm(n); v <- rnorm(n); w <- rnorm(n); z <- rnorm(n)
cases$exact_combination <- cbind(u, v, u + 2 * v, w, z)
cases$duplicated_cause <- cbind(u, 1, v, w, v)
cases$constant_dummies <- cbind(1, u, rep(1, n), v, rep(0, n))
cases$tiny_noise_kept <- cbind(1, u, v, u + 1e-6 * rnorm(n))
cases$zero_column_first <- cbind(0, 1, u, v)
# The same four columns in two orders: lm() leaves out the later of the
# columns that depend on each other, whichever it is.
cases$sum_after_parts <- cbind(u, v, u + v, w)
cases$sum_before_parts <- cbind(u + v, u, v, w)

# 38 trending columns of 1e3 to 1e6. Uncentred powers of t up to t^5 make
# them ill-conditioned: the exponential trends sit near the threshold, lm()
# keeping exp(t/35) and leaving out exp(t/50) and exp(t/80). At column 30 a
# combination of earlier columns: exact, or with noise whose residual is
# 1e-13 (above lm's 1e-14) or 1e-15 (below) of the column's sum of squares.
n <- 120; t <- 1:n
trends <- cbind(1000, 1000 + 10 * t, 50 * t^2, t^3 / 2, t^4 / 300, t^5 / 3e4,
                sapply(c(20, 25, 35, 50, 80), function(r) 1e3 * exp(t / r)),
                1e4 * log(t + 10), 3e4 * sqrt(t),
                sapply(1:25, function(j) 1e3 * j + 5 * j * t + cumsum(rnorm(n, sd = 20 * j))))
combination <- trends[, c(3, 5, 8, 20)] %*% c(1, -2, 3, 1)
noise <- lm.fit(trends[, 1:29], rnorm(n))$residuals
near <- function(share) combination + sqrt(share * sum(combination^2) / sum(noise^2)) * noise
with_column_30 <- function(x) cbind(trends[, 1:29], x, trends[, 30:38])
cases$trends_exact_combination <- with_column_30(combination)
cases$trends_near_combination_kept <- with_column_30(near(1e-13))
cases$trends_near_combination_aliased <- with_column_30(near(1e-15))

# Lag designs: y's lags 1 and 2, a constant, a step dummy (0 in the first
# half of the series, 1 in the second) and a lagged cause, on a sub-range
# where the dummy is 0, one where it is 1, and one across the step.
m <- 100
y <- as.numeric(arima.sim(list(ar = c(0.5, 0.2)), m))
x <- rnorm(m)
rows <- 3:m
lags <- cbind(y[rows - 1], y[rows - 2], 1, as.numeric(rows > m / 2), x[rows - 1])
cases$lags_step_all_zero <- lags[1:40, ]
cases$lags_step_all_one <- lags[55:98, ]
cases$lags_step_across <- lags[20:80, ]

out <- file(path, "w")
writeLines(c("# Made by tests/numeric/aliased_columns_reference.R (R's lm() on each X);",
             "# remake with: Rscript tests/numeric/aliased_columns_reference.R"), out)
for (name in names(cases)) {
  X <- unname(cases[[name]])
  marked <- aliased(X)
  share <- residual_share(X, marked)
  cat(sprintf("%-32s aliased: %-40s smallest kept share %.3g\n", name,
              paste(sprintf("%d (%.3g)", which(marked), share[marked]), collapse = " "),
              min(share[!marked])))
  writeLines(c(sprintf("case %s %d %d", name, nrow(X), ncol(X)),
               paste("aliased", paste(as.integer(marked), collapse = " ")),
               apply(X, 1, function(row) paste(sprintf("%.17g", row), collapse = " "))), out)
  cases[[name]] <- X
}
close(out)

# The file read back gives the same values to the bit and the same pattern.
lines <- grep("^#", readLines(path), value = TRUE, invert = TRUE)
at <- 1
for (name in names(cases)) {
  head <- strsplit(lines[at], " ")[[1]]
  k <- as.integer(head[4]); rows <- as.integer(head[3])
  stored <- as.integer(strsplit(lines[at + 1], " ")[[1]][-1])
  X <- matrix(as.numeric(unlist(strsplit(lines[at + 1 + seq_len(rows)], " "))), rows, k, byrow = TRUE)
  if (head[2] != name || !identical(X, cases[[name]]) || !identical(stored, as.integer(aliased(X))))
    stop("case ", name, " does not read back as written")
  at <- at + 2 + rows
}
cat(sprintf("wrote %d cases to %s; read back: same values and aliased columns\n",
            length(cases), path))
