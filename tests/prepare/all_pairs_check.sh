#!/usr/bin/env bash
# Every ordered pair of series of each file, one causing the other with two
# lags, goes through quorvantelis-prepare and then quorvantelis: both exit 0
# and write nothing on standard error. Long names alike in their first
# characters (dlrealgdp, dlrealcons) are where the data file's names of 8
# characters once collided.
#
#   all_pairs_check.sh PREPARE PROGRAM WORK_DIR SERIES.csv:DATE_COLUMN[:OPTION...]...
#
# The options after the date column (separated by colons) go to every
# preparation of that file.
set -euo pipefail
prepare=$1 program=$2 work=$3
shift 3
program=$(realpath "$program")
rm -rf "$work"
mkdir -p "$work"
failed=0 pairs=0

# quiet_success WHAT LOG COMMAND...: runs COMMAND with its output in LOG.out
# and LOG.err; when it fails or writes on standard error, prints WHAT, its
# exit status and its first line there, and fails.
quiet_success() {
  local what=$1 log=$2
  shift 2
  local status=0
  "$@" >"$log.out" 2>"$log.err" || status=$?
  if [ "$status" -ne 0 ] || [ -s "$log.err" ]; then
    echo "$what: exit status $status: $(head -n 1 "$log.err")"
    return 1
  fi
}

# Prepares and runs one pair in `dir`.
check_pair() {
  local series=$1 date=$2 dependent=$3 cause=$4 dir=$5
  shift 5
  quiet_success "$cause -> $dependent, quorvantelis-prepare" "$dir.prepare" \
    "$prepare" "$series" --dependent "$dependent" --cause "$cause" --lags 2 --date "$date" \
    --numsim 19 "$@" --out "$dir" &&
    (cd "$dir" && quiet_success "$cause -> $dependent, quorvantelis" program \
      "$program" --threads 1)
}

for pair_set in "$@"; do
  IFS=: read -r -a parts <<<"$pair_set"
  series=${parts[0]} date=${parts[1]}
  options=("${parts[@]:2}")
  # The header's names, unquoted; none of these files quotes a comma.
  IFS=, read -r -a columns < <(head -n 1 "$series" | tr -d '"\r')
  for dependent in "${columns[@]}"; do
    [ "$dependent" = "$date" ] && continue
    for cause in "${columns[@]}"; do
      [ "$cause" = "$date" ] || [ "$cause" = "$dependent" ] && continue
      pairs=$((pairs + 1))
      check_pair "$series" "$date" "$dependent" "$cause" "$work/$dependent-$cause" \
        "${options[@]}" || failed=$((failed + 1))
    done
  done
done
echo "$pairs pairs, $failed failed"
[ "$failed" -eq 0 ]
