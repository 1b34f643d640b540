\name{qv_granger-methods}
\alias{qv_granger-methods}
\alias{print.qv_granger}
\alias{print.qv_granger_list}
\alias{as.data.frame.qv_granger}
\alias{summary.qv_granger}
\alias{print.summary.qv_granger}
\alias{plot.qv_granger}
\alias{coef.qv_granger}
\title{What a Granger-causality test shows}
\description{
The summary, the tables and the chart of a \code{\link{qv_granger}} test.
}
\usage{
\method{print}{qv_granger}(x, digits = max(getOption("digits") - 3L, 4L), ...)
\method{as.data.frame}{qv_granger}(x, ...)
\method{summary}{qv_granger}(object, statistics = character(), ...)
\method{plot}{qv_granger}(x, file = NULL, statistics = NULL, title = NULL, ...)
\method{coef}{qv_granger}(object, ...)
}
\arguments{
  \item{x, object}{a \code{"qv_granger"} result.}
  \item{digits}{significant digits printed.}
  \item{file}{the SVG file the chart is written to; \code{NULL}: drawn on the
    current device (with the \pkg{rsvg} package) from a temporary file.}
  \item{statistics}{the statistics shown or drawn; default those
    \command{quorvantelis-plot} draws.}
  \item{title}{the chart's title; default \command{quorvantelis-plot}'s.}
  \item{\dots}{not used.}
}
\value{
\code{print} shows the null hypothesis in words, the usual F with its
degrees of freedom and its F-theory and bootstrap p-values, and the
bootstrap p-values of the weighted mean of F(tau) and of MSE-F over 40
periods.

\code{as.data.frame} gives \file{quorvantelis_results.csv}: a row per window
(0: the full sample) and statistic, with the columns of the file, each
number the double its text in the file reads as (an empty field
\code{NA}).

\code{summary} gives \command{quorvantelis-table}'s table of the run: one
row per window (window 0 the full sample) with its first and last period,
and each of \code{statistics} (by default \code{usual_F},
\code{F_tau_mean}, \code{F_tau_q50} and \code{MSE_F_5} to
\code{MSE_F_100}) with its bootstrap p-value in
\code{STATISTIC_p_bootstrap}, and \code{usual_F}'s F-theory p-value in
\code{usual_F_p_F}; its attribute \code{header} holds the lines that state
the null hypothesis, the lags, the sample and the bootstrap, which
\code{print} shows above it.

\code{plot} returns the SVG file's path, invisibly. The chart is drawn from
the run itself, in the session that made it.

\code{coef} gives every fit's coefficients, standard errors, t ratios and
significance levels as \file{quorvantelis_coefficients.csv} holds them: a
row per window, model and regressor, under the series' long names.
}
\seealso{\code{\link{qv_granger}}}
\examples{
if (requireNamespace("lmtest", quietly = TRUE)) {
  data(ChickEgg, package = "lmtest")
  r <- qv_granger(chicken ~ egg, ChickEgg, lags = 2, window = 40, numsim = 99,
                  threads = 1)
  print(r)
  summary(r)
  plot(r, file = tempfile(fileext = ".svg"))
}
}
