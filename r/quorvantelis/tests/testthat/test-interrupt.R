# R's interrupt stops a run within moments, and R gets it as an interrupt.

test_that("an interrupt stops a run and reaches R as an interrupt", {
  skip_on_os("windows")
  script <- tempfile(fileext = ".R")
  writeLines(c(
    sprintf("library(quorvantelis, lib.loc = '%s')",
            dirname(system.file(package = "quorvantelis"))),
    "set.seed(1)",
    "frame <- data.frame(y = rnorm(400), x = rnorm(400))",
    "started <- Sys.time()",
    "outcome <- tryCatch(qv_granger(y ~ x, frame, lags = 4, window = 100, numsim = 9999,",
    "                               threads = 1), interrupt = function(e) 'interrupted')",
    "cat(identical(outcome, 'interrupted'), as.numeric(Sys.time() - started, units = 'secs'))"),
    script)
  # Job control on, so that the background R does not ignore SIGINT.
  command <- sprintf("set -m; timeout 120 %s %s & p=$!; sleep 3; kill -INT $p; wait $p",
                     file.path(R.home("bin"), "Rscript"), script)
  out <- system2("bash", c("-c", shQuote(command)), stdout = TRUE)
  fields <- strsplit(tail(out, 1L), " ")[[1L]]
  expect_identical(fields[1L], "TRUE")
  expect_lt(as.numeric(fields[2L]), 10)
})
