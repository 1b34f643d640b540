\name{qv_granger}
\alias{qv_granger}
\alias{quorvantelis}
\title{Granger-causality test with bootstrap inference}
\description{
Tests whether the series on the right of \code{formula} Granger-cause the one
on its left, as \command{quorvantelis-prepare} and then \command{quorvantelis}
would on the same series: the usual in-sample F test, the cross-sample F
statistics at every split point with their order statistics and weighted
mean, and the out-of-sample MSE-F statistics, each with a bootstrap p-value,
for the full sample and every rolling window. The results are the programs'
own, value for value; no file is written.
}
\usage{
qv_granger(formula, data, lags, cause_lags = NULL, exog = NULL,
           constant = TRUE, date = NULL, window = NULL, numsim = 999,
           wild = FALSE, seed = 12345, mindf = NULL, lags_from_draws = FALSE,
           transform = NULL, augment = 0, missing = "refuse",
           precision = "single", threads = NULL, max_lags = NULL,
           verbose = FALSE)
}
\arguments{
  \item{formula}{\code{dependent ~ cause}, or several causes joined by \code{+}.}
  \item{data}{a data.frame, a multiple time series (\code{mts}) or a matrix
    with column names; \code{NA} is a missing value. A time series' periods
    are labelled by its time (years, quarters or months).}
  \item{lags}{the dependent variable's lags: a number; a vector of numbers,
    one test for each; or \code{"aic"}, \code{"bic"} or \code{"hq"}, the
    order from 1 to \code{max_lags} that criterion chooses.}
  \item{cause_lags}{each cause's lags; default \code{lags}.}
  \item{exog}{names of further regressors, never tested.}
  \item{constant}{whether the regressions have a constant.}
  \item{date}{the column that labels the periods (dates, texts or numbers).}
  \item{window}{the length of the rolling windows; none by default.}
  \item{numsim}{the number of bootstrap samples; 0 forms none and tests the usual F
    alone by F theory, as \code{quorvantelis-pairs --numsim 0} does: a screen of
    microseconds, whose result has no summary table, chart or coefficients.}
  \item{wild}{the wild bootstrap (residuals times standard normal deviates)
    instead of resampled residuals.}
  \item{seed}{the seed of the generators.}
  \item{mindf}{the least degrees of freedom in each part of a split.}
  \item{lags_from_draws}{generated samples start from bootstrap draws
    instead of the data.}
  \item{transform}{a transform of every series used (\code{"log"},
    \code{"diff"}, \code{"log-diff"} or \code{"pct"}), or a vector of them
    named by series, such as \code{c(gdp = "log-diff")}.}
  \item{augment}{that many lags more of the dependent and of each cause,
    never tested.}
  \item{missing}{\code{"refuse"}: a missing value in the sample is an error;
    \code{"omit"}: its periods are left out.}
  \item{precision}{\code{"single"} or \code{"double"}: the precision the
    engine computes in.}
  \item{threads}{the threads of the run; default every CPU the session may
    use. The results do not depend on it.}
  \item{max_lags}{the largest order a criterion chooses from.}
  \item{verbose}{the program's progress lines on standard output.}
}
\details{
The run takes place on a thread of its own; an interrupt (Ctrl-C, or the
stop button) stops it within moments and is passed on to R. A mistake in the
arguments or the data is an R error with the line the program would print;
the programs' warnings become R warnings.
}
\value{
An object of class \code{"qv_granger"}, or for a vector of orders a list of
them of class \code{"qv_granger_list"}, named \code{lags_P}. Its elements
\code{usual_f}, \code{p_theory} and \code{p_bootstrap} are the full sample's
usual F and its p-values from the F distribution and from the bootstrap;
\code{report} the text of \file{quorvantelis.out}; \code{results_text} the
bytes of \file{quorvantelis_results.csv}; \code{design} what
\command{quorvantelis-prepare} prints; \code{labels} the label of each
period of the sample; \code{warnings} the programs' warnings. See
\code{\link{qv_granger-methods}} for what it shows.
}
\seealso{\code{\link{qv_pairs}}, \code{\link{qv_granger-methods}}}
\examples{
if (requireNamespace("lmtest", quietly = TRUE)) {
  data(ChickEgg, package = "lmtest")
  r <- qv_granger(chicken ~ egg, ChickEgg, lags = 3, numsim = 199, threads = 1)
  r
  head(as.data.frame(r))
  by_order <- qv_granger(egg ~ chicken, ChickEgg, lags = 1:2, numsim = 99, threads = 1)
  names(by_order)
}
}
\keyword{ts}
\keyword{htest}
