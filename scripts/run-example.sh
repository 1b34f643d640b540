#!/usr/bin/env bash
# Builds the three programs and takes the shipped example from its raw series
# to a chart in the folder run/: prepare the inputs, run the tests, plot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-build-tools.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVANTELIS_TESTS=OFF >/dev/null
cmake --build build --target quorvantelis quorvantelis-prepare quorvantelis-plot -j"$(nproc)"
build/quorvantelis-prepare examples/chickegg_logs.csv --dependent lnchick --cause lnegg \
  --lags 2 --date year --window 40 --numsim 500 --out run --force
cd run
../build/quorvantelis
../build/quorvantelis-plot
echo "report: run/quorvantelis.out, results: run/quorvantelis_results.csv, chart: run/quorvantelis_pvalues.svg"
