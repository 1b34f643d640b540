# R's lm() and anova() on the Seatbelts design in seatbelts/ (DriversKilled on
# its two lags, a constant, the seat-belt law and two lags of PetrolPrice),
# for the full sample (window 0) and every window of 60 rows. Writes beside
# this script:
#
#   seatbelts_anova.csv          window,first,last,F,p,df_num,df_den,aliased
#   seatbelts_formed_splits.csv  window,tau,formed
#
#   Rscript tests/driver/seatbelts_reference.R
#
# The law is 0 up to 1983-01, so it is a zero column in most windows, and in
# a part of a split it is all 0 or all 1 (the constant's twin): lm() leaves
# such columns out, and a split point counts as formed only when neither part
# needs to.
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
here <- dirname(normalizePath(script))
data <- read.csv(file.path(here, "seatbelts", "quorvantelis_data.csv"), check.names = FALSE)
y <- data[[1]]
X <- as.matrix(data[-1])
k <- ncol(X); mindf <- 10; width <- 60
cause <- c("Petrol_1", "Petrol_2")
stopifnot(identical(tail(colnames(X), 2), cause), nrow(X) == 190, k == 6)

fit <- function(rows, columns) lm(y[rows] ~ 0 + X[rows, columns, drop = FALSE])
aliased <- function(rows, columns) columns[is.na(coef(fit(rows, columns)))]
number <- function(x) ifelse(is.na(x), "NA", sprintf("%.17g", x))

samples <- c(list(seq_len(nrow(X))),
             lapply(seq_len(nrow(X) - width + 1), function(w) w:(w + width - 1)))
anova_rows <- character(); split_rows <- character(); windows_aliased <- 0
for (window in seq_along(samples) - 1) {
  rows <- samples[[window + 1]]
  n <- length(rows)
  test <- anova(fit(rows, setdiff(colnames(X), cause)), fit(rows, colnames(X)))
  out <- aliased(rows, colnames(X))
  anova_rows <- c(anova_rows, paste(window, rows[1], rows[n], number(test$F[2]),
                                    number(test$`Pr(>F)`[2]), test$Df[2], test$Res.Df[2],
                                    paste(out, collapse = " "), sep = ","))
  kept <- setdiff(colnames(X), out)
  taus <- (k + mindf):(n - mindf - k)
  formed <- sapply(taus, function(tau) {
    parts <- list(rows[1:tau], rows[(tau + 1):n])
    all(sapply(parts, function(part) length(aliased(part, kept)) == 0 &&
                                     length(aliased(part, setdiff(kept, cause))) == 0))
  })
  split_rows <- c(split_rows, paste(window, taus, as.integer(formed), sep = ","))
  if (window == 0) full <- list(formed = sum(formed), splits = length(taus), out = out)
  else windows_aliased <- windows_aliased + (length(out) > 0)
}
writeLines(c("window,first,last,F,p,df_num,df_den,aliased", anova_rows),
           file.path(here, "seatbelts_anova.csv"))
writeLines(c("window,tau,formed", split_rows), file.path(here, "seatbelts_formed_splits.csv"))

cat(sprintf("full sample: %d of %d split points formed; aliased columns: %s\n",
            full$formed, full$splits, if (length(full$out)) paste(full$out, collapse = " ") else "none"))
cat(sprintf("windows with aliased columns: %d of %d\n", windows_aliased, length(samples) - 1))
