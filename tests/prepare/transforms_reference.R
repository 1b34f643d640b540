# Regenerates the fixtures of transforms_reference_check.py: the EuStock
# levels as R has them (labelled by R's time(), decimal years of 260 days),
# the chicken and egg series with gaps, and R's grangertest F and p-value of
# each case in transforms_reference.csv on series transformed by R itself.
# With missing values the reference is the F test of the two lm fits on the
# rows of the lagged design that na.omit keeps: grangertest(na.action =
# na.omit) fits its restricted model on other rows (it gives 1.7332 with 34
# and 36 residual degrees of freedom for the first such case).
#
#   Rscript transforms_reference.R   (in tests/prepare)
suppressMessages(library(lmtest))

eu <- datasets::EuStockMarkets
levels <- data.frame(time = format(as.numeric(time(eu)), digits = 15), as.data.frame(eu))
write.csv(levels, "eustock_levels.csv", row.names = FALSE)

ce <- read.csv("chickegg.csv")
ce$chicken[c(12, 30)] <- NA
ce$egg[c(20, 21, 41)] <- NA
write.csv(ce, "chickegg_gaps.csv", row.names = FALSE, na = "NA")

sb <- read.csv("seatbelts.csv")
dl <- function(x) diff(log(x))
pct <- function(x) 100 * diff(log(x))
cases <- list(
  list("seatbelts log-diff", "seatbelts.csv",
       "--dependent DriversKilled --cause PetrolPrice --lags 2 --log-diff DriversKilled,PetrolPrice --date month",
       dl(sb$PetrolPrice), dl(sb$DriversKilled), 2),
  list("seatbelts all=diff", "seatbelts.csv",
       "--dependent front --cause kms --lags 3 --transform all=diff --date month",
       diff(sb$kms), diff(sb$front), 3),
  list("seatbelts log", "seatbelts.csv",
       "--dependent rear --cause drivers --lags 1 --log rear,drivers --date month",
       log(sb$drivers), log(sb$rear), 1),
  list("eustock pct FTSE on DAX", "eustock_levels.csv",
       "--dependent FTSE --cause DAX --lags 2 --pct DAX,FTSE --date time",
       pct(eu[, "DAX"]), pct(eu[, "FTSE"]), 2),
  list("eustock all=pct SMI on CAC", "eustock_levels.csv",
       "--dependent SMI --cause CAC --lags 3 --transform all=pct --date time",
       pct(eu[, "CAC"]), pct(eu[, "SMI"]), 3),
  list("chickegg gaps omitted", "chickegg_gaps.csv",
       "--dependent chicken --cause egg --lags 2 --missing omit --date year",
       ce$egg, ce$chicken, 2),
  list("chickegg gaps omitted, log-diff", "chickegg_gaps.csv",
       "--dependent egg --cause chicken --lags 1 --missing omit --log-diff egg,chicken --date year",
       dl(ce$chicken), dl(ce$egg), 1))
# F and p of x Granger-causing y with `order` lags of each, on the complete rows.
omitted_fits <- function(x, y, order) {
  n <- length(y)
  lagged <- function(v, k) c(rep(NA, k), v[seq_len(n - k)])
  d <- data.frame(y = y)
  for (k in seq_len(order)) {
    d[[paste0("y", k)]] <- lagged(y, k)
    d[[paste0("x", k)]] <- lagged(x, k)
  }
  d <- na.omit(d)
  ys <- paste0("y", seq_len(order), collapse = " + ")
  xs <- paste0("x", seq_len(order), collapse = " + ")
  a <- anova(lm(as.formula(paste("y ~", ys)), d), lm(as.formula(paste("y ~", ys, "+", xs)), d))
  c(a$F[2], a[["Pr(>F)"]][2])
}
rows <- do.call(rbind, lapply(cases, function(c) {
  x <- as.numeric(c[[4]])
  y <- as.numeric(c[[5]])
  if (anyNA(x) || anyNA(y)) {
    fp <- omitted_fits(x, y, c[[6]])
  } else {
    g <- grangertest(x, y, order = c[[6]])
    fp <- c(g$F[2], g[["Pr(>F)"]][2])
  }
  data.frame(case = c[[1]], series = c[[2]], arguments = c[[3]],
             F = format(fp[1], digits = 15), p = format(fp[2], digits = 15))
}))
write.csv(rows, "transforms_reference.csv", row.names = FALSE, quote = TRUE)
