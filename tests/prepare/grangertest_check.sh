#!/usr/bin/env bash
# The usual in-sample F test of quorvantelis, run on files prepared from the
# chicken and egg series, against R's lmtest::grangertest on the same sample:
# 1 to 4 lags, both directions, F and P compared as written (F8.4).
#
#   grangertest_check.sh PREPARE PROGRAM SERIES.csv REFERENCE.R WORK_DIR
#
# Installs R and lmtest from Debian's packages when they are missing; exits
# 77 (skipped) only when there is no apt-get to install them with.
set -euo pipefail
prepare=$1 program=$2 series=$3 reference=$4 work=$5
packages=(r-base-core r-cran-lmtest)

have_lmtest() {
  command -v Rscript >/dev/null &&
    Rscript -e 'quit(status = as.integer(!requireNamespace("lmtest", quietly = TRUE)))' \
      >/dev/null 2>&1
}

if ! have_lmtest; then
  "$(dirname "$0")/../support/install-debian-packages.sh" "${packages[@]}"
fi

# The two lines after the heading of the usual in-sample test: F, then P; the
# last 8 characters of each are the F8.4 field. awk reads the report itself:
# a pipe into an awk that stops early would end its writer by SIGPIPE, which
# pipefail turns into a failure.
in_sample_test() {
  awk '/^Usual insample test/ { getline f; getline p; sub(/\r$/, "", f); sub(/\r$/, "", p);
    print substr(f, length(f) - 7) "|" substr(p, length(p) - 7); exit }' "$1"
}

program=$(realpath "$program")
rm -rf "$work"
mkdir -p "$work"
Rscript "$reference" "$series" >"$work/reference.txt"
failed=0
while IFS='|' read -r dependent cause lags f p; do
  dir="$work/$dependent-$cause-$lags"
  "$prepare" "$series" --dependent "$dependent" --cause "$cause" --lags "$lags" --date year \
    --numsim 9 --out "$dir" >/dev/null
  (cd "$dir" && "$program" --threads 1 >/dev/null)
  found=$(in_sample_test "$dir/quorvantelis.out")
  verdict=ok
  if [[ "$found" != "$f|$p" ]]; then verdict=DIFFERS; failed=1; fi
  echo "$cause -> $dependent, lags $lags: R F $f P $p, quorvantelis F ${found%|*} P ${found#*|}: $verdict"
done <"$work/reference.txt"
exit "$failed"
