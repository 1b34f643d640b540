#!/usr/bin/env bash
# quorvantelis on the Seatbelts design in seatbelts/ (DriversKilled, its two
# lags, a constant, the seat-belt law and two lags of PetrolPrice, windows of
# 60) against R's lm() and anova() on the same rows (seatbelts_compare.R):
# the usual F and its p-value, and the split points where F(tau) is formed
# once the columns that are aliased in a window or a part are left out.
#
#   seatbelts_check.sh PROGRAM WORK_DIR
#
# The fixtures are seatbelts_reference.R's output. Installs R from Debian's
# packages when it is missing; exits 77 (skipped) only when there is no
# apt-get to install it with.
set -euo pipefail
program=$(realpath "$1") work=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v Rscript >/dev/null; then
  "$here/../support/install-debian-packages.sh" r-base-core
fi

rm -rf "$work"
mkdir -p "$work"
cp "$here/seatbelts/quorvantelis.inp" "$here/seatbelts/quorvantelis_data.csv" "$work/"
(cd "$work" && "$program" --threads 2 </dev/null >console.txt)
Rscript --vanilla "$here/seatbelts_compare.R" "$work/quorvantelis_results.csv" "$here"
