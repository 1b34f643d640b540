# A run's results table on the Seatbelts design against R's fixtures: in every
# window the usual F within a relative 1e-4 of anova()'s and its theoretical
# p-value within 1e-4 (NaN where R has none), and F(tau) formed, not NaN, at
# exactly the split points where lm() fits both parts. Exits 1 on a failure.
#
#   Rscript seatbelts_compare.R RESULTS.csv FIXTURE_DIR
args <- commandArgs(trailingOnly = TRUE)
results <- read.csv(args[1], stringsAsFactors = FALSE)
reference <- read.csv(file.path(args[2], "seatbelts_anova.csv"), stringsAsFactors = FALSE)
splits <- read.csv(file.path(args[2], "seatbelts_formed_splits.csv"))

largest_f <- 0; largest_p <- 0; failures <- character()
for (i in seq_len(nrow(reference))) {
  r <- reference[i, ]
  mine <- results[results$window == r$window, ]
  usual <- mine[mine$statistic == "usual_F", ]
  problems <- character()
  if (nrow(usual) != 1 || usual$first != r$first || usual$last != r$last) {
    problems <- sprintf("no usual_F row for rows %d to %d", r$first, r$last)
  } else if (is.na(r$F)) {
    if (!is.nan(usual$value)) problems <- sprintf("F %.8g where R has none", usual$value)
    if (!is.na(usual$p_theory)) problems <- c(problems, sprintf("p %.8g where R has none", usual$p_theory))
  } else {
    f_difference <- abs(usual$value - r$F) / abs(r$F)
    p_difference <- abs(usual$p_theory - r$p)
    largest_f <- max(largest_f, f_difference, na.rm = TRUE)
    largest_p <- max(largest_p, p_difference, na.rm = TRUE)
    if (is.na(f_difference) || f_difference > 1e-4)
      problems <- sprintf("F %.8g, R %.8g", usual$value, r$F)
    if (is.na(p_difference) || p_difference > 1e-4)
      problems <- c(problems, sprintf("p %.8g, R %.8g", usual$p_theory, r$p))
  }
  expected <- splits[splits$window == r$window, ]
  tau_rows <- mine[grepl("^F_tau_[0-9]+$", mine$statistic), ]
  taus <- as.integer(sub("F_tau_", "", tau_rows$statistic))
  if (!setequal(taus, expected$tau)) {
    problems <- c(problems, sprintf("split points %s, R %d to %d",
                                    paste(range(taus), collapse = " to "),
                                    min(expected$tau), max(expected$tau)))
  } else {
    formed <- !is.na(tau_rows$value[match(expected$tau, taus)])
    wrong <- expected$tau[formed != (expected$formed == 1)]
    if (length(wrong))
      problems <- c(problems, sprintf("F(tau) formed at %d of %d split points, R at %d (first differing tau %d)",
                                      sum(formed), nrow(expected), sum(expected$formed), wrong[1]))
  }
  if (length(problems))
    failures <- c(failures, sprintf("window %d (rows %d to %d): %s", r$window, r$first, r$last,
                                    paste(problems, collapse = "; ")))
}
cat(sprintf("largest relative F difference %.3g, largest p difference %.3g over %d windows\n",
            largest_f, largest_p, nrow(reference)))
writeLines(head(failures, 10))
if (length(failures)) {
  cat(sprintf("%d of %d windows differ from R\n", length(failures), nrow(reference)))
  quit(status = 1)
}
cat("every window agrees with R\n")
