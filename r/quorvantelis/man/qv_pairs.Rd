\name{qv_pairs}
\alias{qv_pairs}
\title{Granger-causality tests of every pair of series}
\description{
Tests every ordered pair (dependent, cause) of the series, as
\command{quorvantelis-pairs} would, and gives its table
\file{pairs_results.csv}.
}
\usage{
qv_pairs(data, lags, series = NULL, ..., adjust = "bh", threads = NULL,
         verbose = FALSE)
}
\arguments{
  \item{data}{a data.frame, a multiple time series or a matrix with column
    names, as for \code{\link{qv_granger}}.}
  \item{lags}{each pair's lags, or a criterion, as for \code{qv_granger}.}
  \item{series}{the names to pair; default every numeric column but the date
    column and \code{exog}.}
  \item{\dots}{\code{qv_granger}'s options of the sample and the bootstrap:
    \code{cause_lags}, \code{exog}, \code{constant}, \code{date},
    \code{window}, \code{numsim} (0: the usual F judged by F theory alone),
    \code{wild}, \code{seed}, \code{mindf}, \code{lags_from_draws},
    \code{transform}, \code{augment}, \code{missing}, \code{precision},
    \code{max_lags}.}
  \item{adjust}{the p-values' adjustment across the pairs: \code{"bh"},
    \code{"holm"}, \code{"bonferroni"} or \code{"none"}.}
  \item{threads}{the threads of each pair's run; default every CPU.}
  \item{verbose}{the program's progress lines on standard output.}
}
\value{
A data.frame of \file{pairs_results.csv}: for each pair, window and
statistic its value, its bootstrap and F-theory p-values and those adjusted
across the pairs, each number the double the file's text reads as.
}
\seealso{\code{\link{qv_granger}}}
\examples{
if (requireNamespace("lmtest", quietly = TRUE)) {
  data(ChickEgg, package = "lmtest")
  p <- qv_pairs(ChickEgg, lags = 2, numsim = 99, threads = 1)
  p[p$statistic == "usual_F", ]
}
}
\keyword{ts}
