#!/usr/bin/env bash
# Kills runs of quorvantelis with kill -9 at moments chosen at random, across
# the first run and the resumes that follow it, and checks that every run
# brought to its end by --resume leaves the report (its clock lines aside),
# the window file and the results table of a run that was never stopped.
#
#   kill_resume_sweep.sh PROGRAM WORK_DIR [SEED]
#
# The seed is printed first, so that a failure can be run again with it.
# Runs the Seatbelts design of seatbelts/ (131 windows) with 199 generated
# samples each, in rounds of 3 kills until 24 have landed on a running
# process (20 rounds at most): a first run killed at a moment within its
# length, then resumes, which have less left to do, within a third of it.
# The length is the reference run's, shortened whenever a kill finds the run
# ended.
set -euo pipefail
program=$(realpath "$1") work=$2
seed=${3:-$(( $(date +%s%N) % 32768 ))}
here=$(cd "$(dirname "$0")" && pwd)
echo "kill_resume_sweep: seed $seed"
RANDOM=$seed

rm -rf "$work"
mkdir -p "$work/reference"
# numsim is the fifth record, in columns 1 to 5.
sed '5s/^.\{5\}/  199/' "$here/seatbelts/quorvantelis.inp" >"$work/quorvantelis.inp"
inputs=("$work/quorvantelis.inp" "$here/seatbelts/quorvantelis_data.csv")
cp "${inputs[@]}" "$work/reference/"
start=$(date +%s%N)
(cd "$work/reference" && "$program" --threads 2 </dev/null >/dev/null 2>&1)
took_ms=$(( ($(date +%s%N) - start) / 1000000 ))

without_clock() { LC_ALL=C sed -E '/^(Run Started at:|Current Date:|Run Ended at:)/d' "$1"; }

# The arguments of the next run in the folder: a resume when a checkpoint
# is there.
next_arguments() {
  arguments=(--threads 2)
  if [[ -e quorvantelis.checkpoint ]]; then arguments+=(--resume); fi
}

kills=0
failed=0
round=0
while [[ $kills -lt 24 && $round -lt 20 ]]; do
  round=$((round + 1))
  folder="$work/round$round"
  mkdir -p "$folder"
  cp "${inputs[@]}" "$folder/"
  cd "$folder"
  for kill_point in 1 2 3; do
    span_ms=$(( kill_point == 1 ? took_ms : took_ms / 3 + 1 ))
    delay_ms=$(( RANDOM % span_ms ))
    next_arguments
    "$program" "${arguments[@]}" </dev/null >/dev/null 2>>runs.log &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    # A run that had ended already means the runs now go faster than the
    # reference did (a machine busier at first): the spans shrink.
    if kill -KILL "$pid" 2>/dev/null; then
      kills=$((kills + 1))
    else
      took_ms=$(( took_ms * 3 / 4 + 1 ))
    fi
    wait "$pid" 2>/dev/null || true
  done
  status=0
  for attempt in 1 2 3; do
    status=0
    next_arguments
    "$program" "${arguments[@]}" </dev/null >/dev/null 2>>runs.log || status=$?
    [[ $status -eq 0 ]] && break
  done
  if [[ $status -ne 0 ]]; then
    echo "round $round: the run after the kills ended with status $status:"
    tail -n 3 runs.log
    failed=1
  else
    for name in quorvantelis_window_pvalues.csv quorvantelis_results.csv; do
      if ! cmp -s "$name" "$work/reference/$name"; then
        echo "round $round: $name differs from the uninterrupted run's"
        failed=1
      fi
    done
    if ! cmp -s <(without_clock quorvantelis.out) <(without_clock "$work/reference/quorvantelis.out"); then
      echo "round $round: quorvantelis.out differs from the uninterrupted run's"
      failed=1
    fi
  fi
  cd - >/dev/null
done
echo "kill_resume_sweep: $kills processes killed with SIGKILL in $round rounds (seed $seed)"
if [[ $kills -lt 20 ]]; then
  echo "kill_resume_sweep: fewer than 20 kills landed while a run was under way"
  failed=1
fi
exit "$failed"
