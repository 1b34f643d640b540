# R's Granger-causality F test, grangertest(y ~ x, order = p) of lmtest, for
# every ordered pair of series (dependent y, cause x) of three public panels,
# and pf() in both tails' far ends. Writes beside this script:
#   granger_f_reference.csv  panel,order,dependent,cause,F,p,df_num,df_den
#   tail_reference.csv       distribution,statistic,df_num,df_den,p
# every real number as %.17g. The panels are read from the folder given as the
# one argument, by default panels/ beside this script, which holds copies
# of the files of the same names:
#   eustock_returns      daily returns in percent of four stock indices,
#                        100 * diff(log(datasets::EuStockMarkets))
#   seatbelts            datasets::Seatbelts, month and the law's dummy left out
#   us_macro_panel_dlog  eight quarterly US series, 1959Q2-2009Q3, in log
#                        differences (the T-bill rate in differences)
#
#   Rscript tests/numeric/granger_f_reference.R [PANEL_FOLDER]
suppressPackageStartupMessages(library(lmtest))
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
here <- dirname(normalizePath(script))
args <- commandArgs(TRUE)
folder <- if (length(args)) args[1] else file.path(here, "panels")

panels <- list(
  eustock_returns = list(drop = "day", orders = c(1, 2, 5)),
  seatbelts = list(drop = c("month", "law"), orders = c(2, 12)),
  us_macro_panel_dlog = list(drop = "quarter", orders = c(2, 4)))

full <- function(v) sprintf("%.17g", v)
whole <- function(v) sprintf("%.0f", v)

granger_rows <- function(name) {
  d <- read.csv(file.path(folder, paste0(name, ".csv")))
  series <- setdiff(names(d), panels[[name]]$drop)
  pairs <- subset(expand.grid(cause = series, dependent = series, stringsAsFactors = FALSE),
                  cause != dependent)
  do.call(rbind, lapply(panels[[name]]$orders, function(p) {
    do.call(rbind, Map(function(y, x) {
      g <- grangertest(reformulate(x, y), order = p, data = d)
      data.frame(panel = name, order = p, dependent = y, cause = x, F = full(g$F[2]),
                 p = full(g$"Pr(>F)"[2]), df_num = whole(-g$Df[2]),
                 df_den = whole(g$Res.Df[1]))
    }, pairs$dependent, pairs$cause))
  }))
}

# Where a tail probability leaves the middle of its range: a zero, tiny or
# huge statistic, one or very many degrees of freedom, and both forms of the
# incomplete beta function. A t(df) ratio's two-sided probability is that
# of its square on F(1, df).
tail_cases <- rbind(
  data.frame(distribution = "F", statistic = c(0, 0, 0, 1e-14, 1.5708e-6, 1e-6, 1e-3, 0.5, 1),
             df_num = c(1, 5, 12, 1, 1, 2, 4, 1, 1),
             df_den = c(1, 100, 1e6, 1, 1e4, 10, 30, 1, 1)),
  data.frame(distribution = "F", statistic = c(161.4476, 1e6, 1e300, 1e4, 1e12, 3.84, 1.1, 8.5),
             df_num = c(1, 1, 1, 4, 2, 1, 1000, 200),
             df_den = c(1, 1, 1, 1000, 50, 1e4, 1000, 3)),
  data.frame(distribution = "F", statistic = c(0.2, 1.02, 2.5),
             df_num = c(64, 5000, 1), df_den = c(3, 5000, 5e4)),
  data.frame(distribution = "t", statistic = c(0, 0.3, 2.086, 40, 5, 1.96),
             df_num = 1, df_den = c(20, 1, 20, 3, 1e5, 1e5)))
tail_cases$p <- ifelse(tail_cases$distribution == "F",
                       pf(tail_cases$statistic, tail_cases$df_num, tail_cases$df_den,
                          lower.tail = FALSE),
                       2 * pt(-tail_cases$statistic, tail_cases$df_den))
tail_cases[c("statistic", "p")] <- lapply(tail_cases[c("statistic", "p")], full)
tail_cases[c("df_num", "df_den")] <- lapply(tail_cases[c("df_num", "df_den")], whole)

write.csv(do.call(rbind, lapply(names(panels), granger_rows)),
          file.path(here, "granger_f_reference.csv"), row.names = FALSE, quote = FALSE)
write.csv(tail_cases, file.path(here, "tail_reference.csv"), row.names = FALSE, quote = FALSE)
