# The in-sample Granger-causality F test of lmtest::grangertest on the chicken
# and egg series, for 1 to 4 lags in both directions: one line per test,
# "dependent|cause|lags|F|P", F and P as the report writes them (F8.4).
#
#   Rscript grangertest_reference.R SERIES.csv
#
# grangertest regresses on `order` lags of both series and a constant, on the
# periods that have all lags: the series less its first `order` rows.
suppressPackageStartupMessages(library(lmtest))
series <- read.csv(commandArgs(trailingOnly = TRUE)[1])
for (direction in list(c("chicken", "egg"), c("egg", "chicken"))) {
  for (order in 1:4) {
    model <- as.formula(paste(direction[1], "~", direction[2]))
    test <- grangertest(model, order = order, data = series)
    cat(sprintf("%s|%s|%d|%8.4f|%8.4f\n", direction[1], direction[2], order,
                test$F[2], test$`Pr(>F)`[2]))
  }
}
