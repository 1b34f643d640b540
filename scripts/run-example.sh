#!/usr/bin/env bash
# Builds quorvantelis and runs it on the shipped example in the folder run/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-build-tools.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVANTELIS_TESTS=OFF >/dev/null
cmake --build build --target quorvantelis -j"$(nproc)"
mkdir -p run
cp examples/quorvantelis.inp examples/quorvantelis_data.csv run/
cd run
../build/quorvantelis
echo "report: run/quorvantelis.out, window p-values: run/quorvantelis_window_pvalues.csv"
