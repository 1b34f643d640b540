# The programs of a quorvantelis build, run on the same series as the package,
# for the tests that compare the two; those tests are skipped without a build
# (QUORVANTELIS_BUILD names its folder).

program <- function(name) file.path(Sys.getenv("QUORVANTELIS_BUILD"), name)

skip_without_programs <- function() {
  skip_if(!nzchar(Sys.getenv("QUORVANTELIS_BUILD")), "no quorvantelis build to compare with")
}

# A series file whose every number reads back as the double R holds.
write_series <- function(frame, path) {
  text <- vapply(frame, function(column) {
    if (is.numeric(column)) ifelse(is.na(column), "", sprintf("%.17g", column))
    else as.character(column)
  }, character(nrow(frame)))
  lines <- c(paste(names(frame), collapse = ","),
             apply(matrix(text, nrow = nrow(frame)), 1L, paste, collapse = ","))
  writeLines(lines, path)
}

run_program <- function(name, args) {
  out <- suppressWarnings(system2(program(name), args, stdout = TRUE, stderr = TRUE))
  status <- attr(out, "status")
  if (!is.null(status) && status != 0L)
    stop(name, " failed: ", paste(out, collapse = "\n"))
  out
}

file_text <- function(path) readChar(path, file.size(path), useBytes = TRUE)

# quorvantelis-prepare's folder for `frame` with `args`, then quorvantelis in
# it; the results table read as the package reads its own.
cli_results <- function(frame, args) {
  dir <- tempfile("cli")
  dir.create(dir)
  write_series(frame, file.path(dir, "series.csv"))
  run_program("quorvantelis-prepare",
              c(file.path(dir, "series.csv"), args, "--out", file.path(dir, "run")))
  run_program("quorvantelis", c("-C", file.path(dir, "run"), "--threads", "2"))
  list(folder = file.path(dir, "run"),
       results = quorvantelis:::.qv_read_table(file_text(file.path(dir, "run",
                                                                   "quorvantelis_results.csv"))),
       periods = utils::read.csv(file.path(dir, "run", "quorvantelis_periods.csv"),
                                 colClasses = "character"))
}

# Every column the package's table has, as the program's table has it.
expect_same_table <- function(package, program) {
  expect_true(all(names(package) %in% names(program)))
  expect_identical(package, program[names(package)])
}

# Two series that cause each other a little, with values of many digits.
simulated_series <- function(n = 80L) {
  set.seed(7)
  x <- cumsum(rnorm(n)) / 3
  y <- 0.4 * c(0, head(x, -1L)) + rnorm(n)
  data.frame(period = seq_len(n) + 1950L, y = y, x = x, z = rnorm(n))
}
