# qv_pairs gives quorvantelis-pairs' table, value for value.

test_that("qv_pairs' table is quorvantelis-pairs' pairs_results.csv", {
  skip_without_programs()
  frame <- simulated_series(60L)
  for (adjust in c("bh", "holm")) {
    r <- qv_pairs(frame, lags = 2, date = "period", numsim = 99, adjust = adjust, threads = 2)
    dir <- tempfile("pairs")
    dir.create(dir)
    write_series(frame, file.path(dir, "series.csv"))
    run_program("quorvantelis-pairs",
                c(file.path(dir, "series.csv"), "--lags", "2", "--date", "period", "--numsim",
                  "99", "--adjust", adjust, "--threads", "2", "--out", file.path(dir, "out")))
    cli <- quorvantelis:::.qv_read_table(file_text(file.path(dir, "out", "pairs_results.csv")))
    expect_same_table(r, cli)
    expect_setequal(unique(paste(r$dependent, r$cause)),
                    c("y x", "y z", "x y", "x z", "z y", "z x"))
  }
})
