# The package's test gives the programs' results table, value for value.

cases <- list(
  list(name = "single precision, rolling windows",
       r = list(lags = 2, window = 40), cli = c("--lags", "2", "--window", "40")),
  list(name = "double precision, wild bootstrap",
       r = list(lags = 2, precision = "double", wild = TRUE),
       cli = c("--lags", "2", "--precision", "double", "--wild")),
  list(name = "own cause lags, an exogenous series, no constant",
       r = list(lags = 1, cause_lags = 3, exog = "z", constant = FALSE),
       cli = c("--lags", "1", "--cause-lags", "3", "--exog", "z", "--no-constant")),
  list(name = "lags by a criterion, augmented",
       r = list(lags = "bic", max_lags = 4, augment = 1),
       cli = c("--lags", "bic", "--max-lags", "4", "--augment", "1")),
  list(name = "a transform of one series, seed and mindf",
       r = list(lags = 2, transform = c(x = "diff"), seed = 99, mindf = 12),
       cli = c("--lags", "2", "--diff", "x", "--seed", "99", "--mindf", "12"))
)

test_that("qv_granger's results are the programs' results, bit for bit", {
  skip_without_programs()
  frame <- simulated_series()
  for (case in cases) {
    r <- do.call(qv_granger, c(list(y ~ x, frame, date = "period", numsim = 99, threads = 2),
                               case$r))
    cli <- cli_results(frame, c("--dependent", "y", "--cause", "x", "--date", "period",
                                "--numsim", "99", case$cli))
    expect_same_table(as.data.frame(r), cli$results)
    expect_identical(r$labels, cli$periods$label, info = case$name)
    full <- cli$results[cli$results$window == 0L & cli$results$statistic == "usual_F", ]
    expect_identical(c(r$usual_f, r$p_theory, r$p_bootstrap),
                     c(full$value, full$p_theory, full$p_bootstrap), info = case$name)
  }
})

test_that("missing values are refused, or their periods left out with missing = \"omit\"", {
  skip_without_programs()
  frame <- simulated_series()
  frame$x[c(30L, 31L)] <- NA
  expect_error(qv_granger(y ~ x, frame, lags = 2, date = "period", numsim = 99),
               "missing", class = "error")
  r <- qv_granger(y ~ x, frame, lags = 2, date = "period", numsim = 99, missing = "omit",
                  threads = 2)
  cli <- cli_results(frame, c("--dependent", "y", "--cause", "x", "--date", "period",
                              "--lags", "2", "--numsim", "99", "--missing", "omit"))
  expect_same_table(as.data.frame(r), cli$results)
})

test_that("a ts is labelled by its time, as the years of a date column label it", {
  skip_without_programs()
  skip_if_not_installed("lmtest")
  data(ChickEgg, package = "lmtest", envir = environment())
  r <- qv_granger(chicken ~ egg, ChickEgg, lags = 3, numsim = 99, threads = 2)
  frame <- data.frame(year = as.integer(time(ChickEgg)), unclass(ChickEgg))
  cli <- cli_results(frame, c("--dependent", "chicken", "--cause", "egg", "--date", "year",
                              "--lags", "3", "--numsim", "99"))
  expect_same_table(as.data.frame(r), cli$results)
  expect_identical(r$labels, as.character(1933:1983))
  expect_output(print(r), "H0: egg does not Granger-cause chicken", fixed = TRUE)
})

test_that("each order's usual F is lmtest's grangertest on ChickEgg", {
  skip_if_not_installed("lmtest")
  data(ChickEgg, package = "lmtest", envir = environment())
  for (precision in c("single", "double")) {
    tolerance <- if (precision == "single") 1e-4 else 1e-9
    results <- qv_granger(chicken ~ egg, ChickEgg, lags = 1:4, numsim = 19,
                          precision = precision, threads = 2)
    for (order in 1:4) {
      theirs <- lmtest::grangertest(chicken ~ egg, order = order, data = ChickEgg)
      ours <- results[[paste0("lags_", order)]]
      expect_lt(abs(ours$usual_f / theirs$F[2L] - 1), tolerance,
                label = sprintf("order %d in %s precision", order, precision))
      expect_lt(abs(ours$p_theory - theirs$`Pr(>F)`[2L]), 10 * tolerance)
    }
  }
})

test_that("a vector of orders gives each order's own test", {
  frame <- simulated_series(60L)[c("y", "x", "z")]
  both <- qv_granger(y ~ x, frame, lags = c(1, 3), numsim = 99, threads = 2)
  expect_s3_class(both, "qv_granger_list")
  expect_identical(names(both), c("lags_1", "lags_3"))
  for (order in c(1, 3)) {
    one <- qv_granger(y ~ x, frame, lags = order, numsim = 99, threads = 2)
    expect_identical(as.data.frame(both[[paste0("lags_", order)]]), as.data.frame(one))
  }
})

test_that("a mistake is an R error of the program's line", {
  frame <- simulated_series(60L)[c("y", "x", "z")]
  errors <- list(
    list(call = quote(qv_granger(y ~ nosuch, frame, lags = 2, numsim = 99)),
         message = "--cause: no column 'nosuch' in data"),
    list(call = quote(qv_granger(y ~ x, frame, lags = "aic", numsim = 99)),
         message = "give max_lags"),
    list(call = quote(qv_granger(y ~ x, frame, lags = "best", numsim = 99)),
         message = "lags is a number of lags or one of aic, bic, hq"),
    list(call = quote(qv_granger(y ~ x, frame, lags = 2, transform = "square", numsim = 99)),
         message = "a transform is log, diff, log-diff or pct, not \"square\""),
    list(call = quote(qv_pairs(frame, lags = 2, numsim = 99, adjust = "sidak")),
         message = "'arg' should be one of"))
  for (e in errors) {
    expect_error(eval(e$call), e$message, fixed = TRUE)
  }
})

test_that("summary() is quorvantelis-table's table and coef() the coefficients file", {
  skip_without_programs()
  frame <- simulated_series(60L)
  r <- qv_granger(y ~ x, frame, lags = 2, date = "period", window = 50, numsim = 99,
                  threads = 2)
  cli <- cli_results(frame, c("--dependent", "y", "--cause", "x", "--lags", "2", "--date",
                              "period", "--window", "50", "--numsim", "99"))
  lines <- run_program("quorvantelis-table", c("-C", cli$folder))
  table <- summary(r)
  expect_identical(attr(table, "header"), sub("^# ", "", lines[startsWith(lines, "#")]))
  expect_identical(structure(table, header = NULL, class = "data.frame"),
                   quorvantelis:::.qv_read_table(paste0(paste(lines[!startsWith(lines, "#")],
                                                              collapse = "\n"), "\n")))
  expect_identical(as.character(table$first[1L]), "1953")
  expect_identical(coef(r), quorvantelis:::.qv_read_table(
    file_text(file.path(cli$folder, "quorvantelis_coefficients.csv"))))
  expect_true(all(c("model", "regressor", "coef", "std_error", "t_ratio") %in% names(coef(r))))
})

test_that("plot() writes the chart as SVG", {
  frame <- simulated_series(60L)[c("y", "x", "z")]
  r <- qv_granger(y ~ x, frame, lags = 2, window = 50, numsim = 99, threads = 2)
  path <- tempfile(fileext = ".svg")
  expect_identical(plot(r, file = path), path)
  expect_match(file_text(path), "^<\\?xml|^<svg")
})

test_that("numsim = 0 is the usual F alone, as the test with a bootstrap forms it", {
  skip_if_not_installed("lmtest")
  data(ChickEgg, package = "lmtest", envir = environment())
  screen <- qv_granger(chicken ~ egg, ChickEgg, lags = 2, numsim = 0)
  full <- qv_granger(chicken ~ egg, ChickEgg, lags = 2, numsim = 19, threads = 1)
  expect_identical(c(screen$usual_f, screen$p_theory), c(full$usual_f, full$p_theory))
  expect_true(is.na(screen$p_bootstrap))
  expect_null(coef(screen))
  expect_error(summary(screen), "numsim = 0 does not form", class = "error")
  expect_error(plot(screen, file = tempfile()), "numsim = 0 does not form", class = "error")
  expect_output(print(screen), "no bootstrap, single precision", fixed = TRUE)
})
