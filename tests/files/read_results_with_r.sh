#!/usr/bin/env bash
# R's read.csv reads every numeric column of a run's results table as numbers,
# and the note column as text: a table with notes, written by hand in the
# program's layout, gives its notes back and empty ones as "".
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
cat >"$work/noted.csv" <<'CSV'
window,first,last,statistic,value,p_bootstrap,p_theory,note
0,1,52,usual_F,9.08476,0,0.00047,
1,1,40,usual_F,NaN,NaN,NaN,aliased: law Petrol_1
1,1,40,splits_formed,12,NaN,,formed at 12 of 159 split points
CSV
Rscript --vanilla - "$work/quorvantelis_results.csv" "$work/noted.csv" <<'R'
paths <- commandArgs(trailingOnly = TRUE)
numeric_columns <- c("window", "first", "last", "value", "p_bootstrap", "p_theory")
read_checked <- function(path) {
  table <- read.csv(path)
  kinds <- sapply(table[numeric_columns], is.numeric)
  if (!all(kinds)) stop(paste(path, "not read as numbers:", paste(names(kinds)[!kinds], collapse = ", ")))
  if (!identical(names(table)[8], "note")) stop(paste(path, "has no note column last"))
  table
}
table <- read_checked(paths[1])
if (!any(is.nan(table$value))) stop("the NaN of the 100-period MSE-F did not read as NaN")
theory <- !is.na(table$p_theory)
if (!all(table$statistic[theory] == "usual_F")) stop("p_theory outside the usual F rows")
# A column of empty notes only is all NA to R, a column with notes is text.
if (!(is.character(table$note) || all(is.na(table$note)))) stop("the run's notes not read as text")
noted <- read_checked(paths[2])
want <- c("", "aliased: law Petrol_1", "formed at 12 of 159 split points")
if (!identical(noted$note, want)) stop(paste("notes read as", paste(shQuote(noted$note), collapse = ", ")))
if (!is.nan(noted$value[2]) || !is.na(noted$p_theory[3])) stop("the noted rows' numbers misread")
cat(sprintf("read_results_with_r: %d rows, %d windows, every numeric column numeric, notes as text\n",
            nrow(table), max(table$window)))
R
