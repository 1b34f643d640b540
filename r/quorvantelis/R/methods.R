# What a test's result shows: its summary, its tables and its chart.

# The results table: a row per window and statistic, as quorvantelis_results.csv
# has it, each number the double the file's text reads as.
as.data.frame.qv_granger <- function(x, ...) .qv_read_table(x$results_text)

# The table quorvantelis-table writes for the run: one row per window (window
# 0 the full sample), each statistic with its bootstrap p-value, usual_F's
# F-theory p-value too; the header lines that state the test in "header".
summary.qv_granger <- function(object, statistics = character(), ...) {
  .bootstrapped(object, "summary()")
  lines <- strsplit(.qv_paper_table(object$outcome, statistics), "\n", fixed = TRUE)[[1L]]
  header <- sub("^# ", "", lines[startsWith(lines, "#")])
  table <- .qv_read_table(paste0(paste(lines[!startsWith(lines, "#")], collapse = "\n"), "\n"))
  structure(table, header = header, class = c("summary.qv_granger", "data.frame"))
}

print.summary.qv_granger <- function(x, digits = 4, ...) {
  cat(attr(x, "header"), sep = "\n")
  print(structure(x, class = "data.frame"), digits = digits, row.names = FALSE, ...)
  invisible(x)
}

# numsim 0 tests the usual F alone, by F theory: no bootstrap p-value, no
# table or chart of them, no coefficients.
.bootstrapped <- function(x, what) {
  if (x$numsim == 0L) {
    stop(what, " shows bootstrap p-values, which numsim = 0 does not form: give numsim of 1 ",
         "or more", call. = FALSE)
  }
}

.null_hypothesis <- function(x) {
  verb <- if (length(x$causes) == 1L) "does" else "do"
  sprintf("H0: %s %s not Granger-cause %s", paste(x$causes, collapse = " and "), verb,
          x$dependent)
}

# The sample length n and the number of regressors k, as the preparation
# tells them ("n 52, k 5").
.design_size <- function(x) {
  found <- regmatches(x$design, regexec("\\bn ([0-9]+), k ([0-9]+)", x$design))[[1L]]
  if (length(found) != 3L) return(c(n = NA_integer_, k = NA_integer_))
  c(n = as.integer(found[2L]), k = as.integer(found[3L]))
}

.period_label <- function(x, t) if (length(x$labels)) x$labels[t] else as.character(t)

print.qv_granger <- function(x, digits = max(getOption("digits") - 3L, 4L), ...) {
  rows <- as.data.frame(x)
  full <- rows[rows$window == 0L, ]
  usual <- full[full$statistic == "usual_F", ]
  size <- .design_size(x)
  windows <- max(rows$window)
  bootstrapped <- x$numsim > 0L
  cat(if (bootstrapped) "Granger causality test, bootstrap inference (quorvantelis)\n\n"
      else "Granger causality test, F test (quorvantelis)\n\n")
  cat(.null_hypothesis(x), "\n", sep = "")
  cat(sprintf("Sample: %s to %s (n = %d), %s, %s precision%s\n\n",
              .period_label(x, usual$first), .period_label(x, usual$last),
              usual$last - usual$first + 1L,
              if (bootstrapped) sprintf("%d bootstrap samples", x$numsim) else "no bootstrap",
              x$precision, if (windows > 0L) sprintf(", %d rolling windows", windows) else ""))
  table <- data.frame(Res.Df = unname(size["n"] - size["k"]), Df = .cause_df(x),
                      F = x$usual_f, `Pr(>F)` = x$p_theory, check.names = FALSE)
  if (bootstrapped) table$`Pr(boot)` <- x$p_bootstrap
  print(table, digits = digits, row.names = FALSE)
  others <- full[full$statistic %in% c("F_tau_mean", "MSE_F_40"), ]
  if (nrow(others)) {
    cat("\n")
    print(data.frame(Statistic = others$statistic, Value = others$value,
                     `Pr(boot)` = others$p_bootstrap, check.names = FALSE),
          digits = digits, row.names = FALSE)
  }
  invisible(x)
}

# The causing columns the usual F tests: each cause's lags (unknown here for
# an order a criterion chose).
.cause_df <- function(x) {
  lags <- if (is.null(x$cause_lags)) x$lags else x$cause_lags
  if (!is.numeric(lags)) return(NA_integer_)
  as.integer(lags * length(x$causes))
}

print.qv_granger_list <- function(x, ...) {
  for (i in seq_along(x)) {
    cat(sprintf("== %s ==\n", names(x)[i]))
    print(x[[i]], ...)
    cat("\n")
  }
  invisible(x)
}

# Draws the chart quorvantelis-plot draws of the p-values of every window:
# written as SVG to `file`, or else drawn on the current device when the
# rsvg package is there; returns the SVG file's path invisibly.
plot.qv_granger <- function(x, file = NULL, statistics = NULL, title = NULL, ...) {
  .bootstrapped(x, "plot()")
  svg <- .qv_chart_svg(x$outcome, .names(statistics), title)
  path <- if (is.null(file)) tempfile(fileext = ".svg") else file
  writeChar(svg, path, eos = NULL, useBytes = TRUE)
  if (is.null(file) && requireNamespace("rsvg", quietly = TRUE)) {
    image <- rsvg::rsvg(path)
    graphics::plot.new()
    graphics::plot.window(c(0, 1), c(0, 1), asp = dim(image)[1L] / dim(image)[2L])
    graphics::rasterImage(image, 0, 0, 1, 1)
  }
  invisible(path)
}

# Every fit's coefficients, standard errors and t ratios, as
# quorvantelis_coefficients.csv holds them; NULL for numsim 0, which fits
# only the usual F's two models.
coef.qv_granger <- function(object, ...) {
  if (object$numsim == 0L) return(NULL)
  .qv_read_table(object$coefficients_text)
}
