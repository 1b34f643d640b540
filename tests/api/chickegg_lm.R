# R's lm() on the shipped example's design (the log chicken count on two of
# its lags, a constant and two lags of the log egg count), both models of
# the full sample. Writes chickegg_lm.csv beside this script:
#   model,term,coef,se,t,p,s2,adj_r2
# Run from the repository's root: Rscript tests/api/chickegg_lm.R
d <- read.csv("examples/quorvantelis_data.csv")
fits <- list(
  unrestricted = lm(lnchick ~ 0 + lnchic_1 + lnchic_2 + const + lnegg_1 + lnegg_2, data = d),
  restricted = lm(lnchick ~ 0 + lnchic_1 + lnchic_2 + const, data = d))
rows <- do.call(rbind, lapply(names(fits), function(m) {
  s <- summary(fits[[m]])
  co <- coef(s)
  # The adjusted R-squared about the mean of y, as for a model with an
  # intercept (the constant is a column of the design).
  n <- nrow(d)
  df <- fits[[m]]$df.residual
  adj <- 1 - (sum(residuals(fits[[m]])^2) / df) / var(d$lnchick)
  data.frame(model = m, term = rownames(co), coef = co[, 1], se = co[, 2], t = co[, 3],
             p = co[, 4], s2 = s$sigma^2, adj_r2 = adj)
}))
out <- file.path(dirname(sub("--file=", "", grep("--file=", commandArgs(FALSE), value = TRUE))),
                 "chickegg_lm.csv")
write.csv(format(rows, digits = 15), out, row.names = FALSE, quote = FALSE)
