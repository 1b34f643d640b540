#!/usr/bin/env bash
# R's read.csv reads every numeric column of a run's results table as numbers.
#
#   read_results_with_r.sh QUORVANTELIS EXAMPLES_DIR
set -euo pipefail
program=$1
examples=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/results-r.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! command -v Rscript >/dev/null; then
  "$(dirname "$0")/../support/install-debian-packages.sh" r-base-core
fi

cp "$examples/quorvantelis.inp" "$examples/quorvantelis_data.csv" "$work/"
(cd "$work" && "$program" --threads 2 </dev/null >/dev/null)
Rscript --vanilla - "$work/quorvantelis_results.csv" <<'R'
path <- commandArgs(trailingOnly = TRUE)[1]
table <- read.csv(path)
numeric_columns <- c("window", "first", "last", "value", "p_bootstrap", "p_theory")
kinds <- sapply(table[numeric_columns], is.numeric)
if (!all(kinds)) stop(paste("not read as numbers:", paste(names(kinds)[!kinds], collapse = ", ")))
if (!any(is.nan(table$value))) stop("the NaN of the 100-period MSE-F did not read as NaN")
theory <- !is.na(table$p_theory)
if (!all(table$statistic[theory] == "usual_F")) stop("p_theory outside the usual F rows")
cat(sprintf("read_results_with_r: %d rows, %d windows, every numeric column numeric\n",
            nrow(table), max(table$window)))
R
