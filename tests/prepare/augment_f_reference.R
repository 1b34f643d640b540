# The usual F of no Granger causality with lag augmentation, from anova() of
# the restricted and unrestricted lm() fits on the US macro panel: both fits
# hold the dependent's lags 1 .. P + D and each cause's lags Q + 1 .. Q + D,
# and the test leaves out the causes' lags 1 .. Q alone. One line per case
# of augment_cases.csv, F and its p-value with 17 significant digits.
#
#   Rscript augment_f_reference.R FIXTURE_DIR > augment_f_reference.csv
#
# A case's causes are separated by "+"; an empty cause_lags is P.
dir <- commandArgs(trailingOnly = TRUE)[1]
cases <- read.csv(file.path(dir, "augment_cases.csv"), colClasses = "character")
data <- read.csv(file.path(dir, "us_macro_panel_dlog.csv"))

lagged <- function(x, lags, rows, name) {
  columns <- lapply(lags, function(j) x[rows - j])
  names(columns) <- paste0(name, "_", lags)
  columns
}

cat("case,F,p\n")
for (i in seq_len(nrow(cases))) {
  case <- cases[i, ]
  causes <- strsplit(case$causes, "+", fixed = TRUE)[[1]]
  exog <- if (case$exog == "") character() else case$exog
  p <- as.integer(case$lags)
  q <- if (case$cause_lags == "") p else as.integer(case$cause_lags)
  d <- as.integer(case$augment)
  rows <- (max(p, q) + d + 1):nrow(data)
  kept <- lagged(data[[case$dependent]], seq_len(p + d), rows, "y")
  for (name in exog) kept[[name]] <- data[[name]][rows]
  tested <- list()
  for (name in causes) {
    kept <- c(kept, lagged(data[[name]], (q + 1):(q + d), rows, name))
    tested <- c(tested, lagged(data[[name]], 1:q, rows, name))
  }
  y <- data[[case$dependent]][rows]
  restricted_x <- as.matrix(as.data.frame(kept))
  full_x <- as.matrix(as.data.frame(c(kept, tested)))
  if (case$constant == "1") {
    restricted <- lm(y ~ restricted_x)
    full <- lm(y ~ full_x)
  } else {
    restricted <- lm(y ~ restricted_x - 1)
    full <- lm(y ~ full_x - 1)
  }
  test <- anova(restricted, full)
  cat(sprintf("%s,%.17g,%.17g\n", case$case, test$F[2], test$`Pr(>F)`[2]))
}
