#!/usr/bin/env bash
# Builds the shipped example's inputs from its raw series, the logs of the US
# chicken population and egg production of 1930-1983 (chickegg_logs.csv):
# eggs as the cause of chickens, two lags of each, windows of 40 years. The
# parameter file has the values of quorvantelis.inp, the data file the
# numbers of quorvantelis_data.csv.
#
#   examples/prepare-example.sh [DIR [OPTION...]]
#
# writes into DIR (default: prepared) and passes the options on (--force to
# overwrite). PREPARE names the program (default: build/quorvantelis-prepare).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
prepare="${PREPARE:-$here/../build/quorvantelis-prepare}"
out="${1:-prepared}"
shift || true
"$prepare" "$here/chickegg_logs.csv" --dependent lnchick --cause lnegg --lags 2 --date year \
  --window 40 --numsim 500 --mindf 10 --seed 12345 --out "$out" "$@"
