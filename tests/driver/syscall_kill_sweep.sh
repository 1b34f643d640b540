#!/usr/bin/env bash
# Kills quorvantelis at every call of write, pwrite64, ftruncate, rename,
# unlink and fsync that a run makes, and at every such call of a resume of a
# stopped run, each in a fresh copy of the folder, with strace's fault
# injection; then brings each folder to the end with --resume (or a new run
# where no checkpoint was left) and checks that the report (its clock lines
# aside), the window file and the results table are those of a run that was
# never stopped. Too long for the suite: run it by hand.
#
#   syscall_kill_sweep.sh PROGRAM WORK_DIR [CASE_DIR]
#
# CASE_DIR holds quorvantelis.inp and quorvantelis_data.csv (default: the
# golden case duplicated_cause, six windows).
set -euo pipefail
program=$(realpath "$1") work=$2
here=$(cd "$(dirname "$0")" && pwd)
case_dir=${3:-$here/../golden/cases/duplicated_cause}
calls=(write pwrite64 ftruncate rename unlink fsync)

rm -rf "$work"
mkdir -p "$work/reference"
cp "$case_dir/quorvantelis.inp" "$case_dir/quorvantelis_data.csv" "$work/reference/"
(cd "$work/reference" && "$program" --threads 2 </dev/null >/dev/null 2>&1)

without_clock() { LC_ALL=C sed -E '/^(Run Started at:|Current Date:|Run Ended at:)/d' "$1"; }

# Runs the program in the current folder until it ends with status 0.
finish_here() {
  local attempt status
  for attempt in 1 2; do
    status=0
    if [[ -e quorvantelis.checkpoint ]]; then
      "$program" --resume --threads 2 </dev/null >/dev/null 2>>runs.log || status=$?
    else
      "$program" --threads 2 </dev/null >/dev/null 2>>runs.log || status=$?
    fi
    [[ $status -eq 0 ]] && return 0
  done
  return 1
}

same_as_reference() {
  cmp -s quorvantelis_window_pvalues.csv "$work/reference/quorvantelis_window_pvalues.csv" &&
    cmp -s quorvantelis_results.csv "$work/reference/quorvantelis_results.csv" &&
    cmp -s <(without_clock quorvantelis.out) <(without_clock "$work/reference/quorvantelis.out")
}

# The number of calls of $1 that `program ARGS...` makes in a copy of $2.
count_calls() {
  local call=$1 from=$2
  shift 2
  rm -rf "$work/count" && cp -r "$from" "$work/count"
  (cd "$work/count" && strace -f -qq -o trace.txt -e trace="$call" "$program" "$@" \
    </dev/null >/dev/null 2>&1 || true
   grep -c "$call(" trace.txt || true)
}

# A stopped run to resume: killed once three windows are finished.
mkdir -p "$work/stopped"
cp "$case_dir/quorvantelis.inp" "$case_dir/quorvantelis_data.csv" "$work/stopped/"
(cd "$work/stopped" &&
  strace -f -qq -o /dev/null -e trace=pwrite64 -e inject=pwrite64:signal=KILL:when=4 \
    "$program" --threads 2 </dev/null >/dev/null 2>&1 || true) 2>/dev/null
[[ -e "$work/stopped/quorvantelis.checkpoint" ]] || { echo "no stopped run to resume"; exit 1; }

points=0
failed=0
for phase in run resume; do
  if [[ $phase == run ]]; then
    from="$work/reference.inputs"
    rm -rf "$from" && mkdir -p "$from"
    cp "$case_dir/quorvantelis.inp" "$case_dir/quorvantelis_data.csv" "$from/"
    args=(--threads 2)
  else
    from="$work/stopped"
    args=(--resume --threads 2)
  fi
  for call in "${calls[@]}"; do
    count=$(count_calls "$call" "$from" "${args[@]}")
    for ((n = 1; n <= count; ++n)); do
      folder="$work/point"
      rm -rf "$folder" && cp -r "$from" "$folder"
      # strace ends itself by the tracee's SIGKILL; the shell's notice of it is not wanted.
      (cd "$folder" &&
        strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when=$n \
          "$program" "${args[@]}" </dev/null >/dev/null 2>&1 || true) 2>/dev/null
      points=$((points + 1))
      if ! (cd "$folder" && finish_here && same_as_reference); then
        echo "$phase, killed at $call number $n: the outputs differ or the run did not end"
        failed=$((failed + 1))
      fi
    done
    echo "$phase: $count calls of $call"
  done
done
echo "syscall_kill_sweep: $points kill points, $failed with outputs that differ"
[[ $failed -eq 0 ]]
