# R's p.adjust on a few sets of p-values, for the pairs' multiple-testing
# adjustment: ties, NaN (R's NA, left out of the count), zeros and ones, and
# p-values as the results table writes them (shortest decimals of single-
# precision numbers, read as doubles). Writes beside this script
#   p_adjust_reference.csv  set,method,position,p,adjusted
# every number as %.17g, NaN for a missing one.
#
#   Rscript tests/pairs/p_adjust_reference.R
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
here <- dirname(normalizePath(script))

set.seed(2024)
sets <- list(
  ties = c(0.01, 0.04, 0.04, 0.04, 0.2, 0.5, 0.5, 1),
  missing = c(0.03, NaN, 0.002, 0.7, NaN, 0.049, 0.051),
  edges = c(0, 0, 1, 1, 0.5, 1e-45),
  single = c(0.0123),
  table_texts = as.numeric(c("0.0005", "0.001", "0.8945", "0.0341", "0.4", "0.0005", "0.0782",
                             "2.0027e-05", "0.9995", "0.01")),
  many = signif(c(runif(150)^3, runif(50) * 1e-4), 6))

full <- function(v) ifelse(is.na(v), "NaN", sprintf("%.17g", v))
rows <- do.call(rbind, lapply(names(sets), function(name) {
  p <- sets[[name]]
  do.call(rbind, lapply(c("bh", "holm", "bonferroni", "none"), function(method) {
    r_method <- if (method == "bh") "BH" else method
    data.frame(set = name, method = method, position = seq_along(p), p = full(p),
               adjusted = full(p.adjust(p, r_method)))
  }))
}))
write.csv(rows, file.path(here, "p_adjust_reference.csv"), row.names = FALSE, quote = FALSE)
