library(testthat)
library(quorvantelis)

test_check("quorvantelis")
