#!/usr/bin/env bash
# check_ranks.sh QUORVANTELIS QUORVANTELIS_MPI EXAMPLES_DIR PART [WHOLE_DIR]
#
# PART is one of the cases below: ranks-ordinary and ranks-wild, the
# comparisons; kill-rank-1, int-mpirun and term-mpirun, the faults, which
# compare with the uninterrupted run that the part `whole` leaves in
# WHOLE_DIR (a run long enough to stop is the costliest step, and the
# faults share it).
#
# quorvantelis-mpi as a job of 1, 2 and 3 ranks on this machine against
# quorvantelis in one process, on the example's data with rolling windows
# and more than 1000 generated samples a sample (so that the progress lines
# show): the report (clock lines aside), the window file, the results table,
# the console and the status must be the same bytes, standard error empty,
# and every rank above 0 must have tested blocks.
#
# Then the faults: a rank other than 0 killed, and SIGINT and SIGTERM sent
# to mpirun, each after two windows. The job must end with a non-zero status
# and one "quorvantelis:" line, the report must not look finished, the
# finished windows must stay in the window file, and --resume must end the
# run with the files of a run that was never stopped.
set -uo pipefail
source "$(dirname "$0")/script_support.sh" check-ranks
serial=$(absolute "$1")
mpi=$(absolute "$2")
examples=$(absolute "$3")
part=$4
whole=${5:-}

# make_case DIR NUMSIM IWILD ILAGDEP LENGTHWINDOW: the example's inputs with
# those records replaced.
make_case() {
  local dir=$1
  mkdir -p "$dir"
  cp "$examples/quorvantelis.inp" "$examples/quorvantelis_data.csv" "$dir/"
  local record value
  for record in "5 $2" "8 $3" "11 $4" "12 $5"; do
    set -- $record
    value=$(printf '%5d' "$2")
    sed -i "$1s/^ *[0-9]*/$value/" "$dir/quorvantelis.inp"
  done
}

# run_in DIR COMMAND...: runs it there, console and status kept beside.
run_in() {
  local dir=$1
  shift
  (cd "$dir" && timeout 600 "$@" </dev/null >stdout 2>stderr; echo $? >status)
}

without_clock() {
  LC_ALL=C sed -E '/^(Run Started at:|Current Date:|Run Ended at:)/d' "$1"
}

# same_run EXPECTED_DIR ACTUAL_DIR LABEL
same_run() {
  local name
  for name in quorvantelis_window_pvalues.csv quorvantelis_results.csv stdout status; do
    cmp -s "$1/$name" "$2/$name" || fail "$3: $name differs from the single process's"
  done
  cmp -s <(without_clock "$1/quorvantelis.out") <(without_clock "$2/quorvantelis.out") ||
    fail "$3: the report differs from the single process's"
  [[ ! -s "$2/stderr" ]] || fail "$3: standard error is not empty: $(head -c 300 "$2/stderr")"
}

# compare RECORDS: numsim, iwild, ilagdep, lengthwindow. An odd window length
# puts the second normal deviate of a pair at the start of the next
# generated sample, so that a block's generator state carries it.
compare() {
  local records=$1 name="case_${1// /_}" ranks_threads label dir r
  make_case "$work/$name/single" $records
  run_in "$work/$name/single" "$serial" --threads 1
  grep -q ' working on simulation  1000 out of' "$work/$name/single/stdout" ||
    fail "$name: the single process showed no progress line"
  for ranks_threads in "1 0" "2 2" "3 1"; do
    set -- $ranks_threads
    label="$name, $1 ranks"
    dir="$work/$name/ranks_$1"
    make_case "$dir" $records
    threads=()
    [[ $2 -gt 0 ]] && threads=(--threads "$2")
    QUORVANTELIS_WORK_TALLY="$dir/tally" run_in "$dir" "$ranks_run" "$1" "$mpi" "${threads[@]}"
    same_run "$work/$name/single" "$dir" "$label"
    for ((r = 1; r < $1; ++r)); do
      grep -Eq "^rank $r: [1-9][0-9]* blocks" "$dir/tally" 2>/dev/null ||
        fail "$label: rank $r tested no block ($(cat "$dir/tally" 2>/dev/null))"
    done
  done
}

# Faults. Open MPI passes a signal on to the ranks a second after it got it,
# so each window takes a good part of a second here, and the run several.
fault_records="99999 0 1 40"

# window_rows DIR: the windows in the results table.
windows_done() {
  grep -c '^[1-9][0-9]*,[^,]*,[^,]*,usual_F,' "$1/quorvantelis_results.csv" 2>/dev/null
}

# rank_pid MPIRUN_PID RANK: the process of that rank.
rank_pid() { pid_of_rank "$2" $(pgrep -P "$1"); }

# stop_and_resume FAULT: the job stopped by FAULT after two windows, then
# resumed, against the run that was never stopped.
stop_and_resume() {
  local fault=$1 dir="$work/faults/$1" job launcher ranks status i lines rows kept name
  if [[ ! -s "$whole/quorvantelis_results.csv" ]]; then
    fail "$fault: no uninterrupted run in '$whole'"
    return
  fi
  make_case "$dir" $fault_records
  (cd "$dir" && exec "$ranks_run" 3 "$mpi" --threads 1 </dev/null >stdout 2>stderr) &
  job=$!
  for ((i = 0; i < 1200; ++i)); do
    [[ $(windows_done "$dir") -ge 2 ]] || ! kill -0 "$job" 2>/dev/null && break
    sleep 0.05
  done
  launcher=$(mpirun_pid "$job")
  ranks=$(pgrep -P "$launcher")
  case $fault in
    kill-rank-1) kill -KILL "$(rank_pid "$launcher" 1)" ;;
    int-mpirun) kill -INT "$launcher" ;;
    term-mpirun) kill -TERM "$launcher" ;;
  esac
  wait "$job"
  status=$?
  # mpirun may end before its ranks: the files are checked once they are gone.
  wait_until_gone $ranks
  [[ $status -ne 0 ]] || fail "$fault: the job ended with status 0"
  lines=$(grep -c '^quorvantelis:' "$dir/stderr")
  [[ $lines -eq 1 ]] || fail "$fault: $lines lines of the program on standard error: $(cat "$dir/stderr")"
  ! grep -q '^Run Ended at:' "$dir/quorvantelis.out" || fail "$fault: the report looks finished"
  rows=$(windows_done "$dir")
  [[ $rows -ge 2 ]] || fail "$fault: $rows windows left in the results table"
  kept=$(wc -c <"$dir/quorvantelis_window_pvalues.csv")
  cmp -s -n "$kept" "$dir/quorvantelis_window_pvalues.csv" "$whole/quorvantelis_window_pvalues.csv" ||
    fail "$fault: the window file kept is not the start of the whole run's"
  run_in "$dir" "$ranks_run" 2 "$mpi" --resume
  [[ $(cat "$dir/status") == 0 ]] || fail "$fault: --resume ended with status $(cat "$dir/status"): $(cat "$dir/stderr")"
  for name in quorvantelis_window_pvalues.csv quorvantelis_results.csv; do
    cmp -s "$dir/$name" "$whole/$name" || fail "$fault: $name after --resume differs"
  done
  cmp -s <(without_clock "$dir/quorvantelis.out") <(without_clock "$whole/quorvantelis.out") ||
    fail "$fault: the report after --resume differs"
}

case $part in
  ranks-ordinary) compare "1500 0 1 40" ;;
  ranks-wild) compare "1100 1 0 41" ;;
  whole)
    rm -rf "$whole"
    make_case "$whole" $fault_records
    run_in "$whole" "$serial"
    [[ $(cat "$whole/status") == 0 ]] || fail "the uninterrupted run ended with status $(cat "$whole/status")"
    ;;
  kill-rank-1 | int-mpirun | term-mpirun) stop_and_resume "$part" ;;
  *) echo "check_ranks.sh: no part '$part'" >&2; exit 2 ;;
esac

if [[ $failures -gt 0 ]]; then
  echo "$failures failures"
  exit 1
fi
echo "ranks, $part: passed"
