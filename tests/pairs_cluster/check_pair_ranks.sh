#!/usr/bin/env bash
# check_pair_ranks.sh QUORVANTELIS_PAIRS QUORVANTELIS_PAIRS_MPI PANEL PART
#
# quorvantelis-pairs-mpi as a job of 1, 2 and 3 ranks on this machine, with
# different thread counts, against quorvantelis-pairs in one process on the
# macro panel with windows of 80 quarters: the three outputs, the console
# and the status must be the same bytes, standard error empty, and the
# ranks above 0 must have tested pairs. PART is ranks-single or
# ranks-double (the run's precision), or a fault once the first pair is in
# the journal: kill-rank-1 (rank 1 killed), int-mpirun or term-mpirun (the
# signal sent to mpirun), each of which must end the job with a non-zero
# status and one "quorvantelis-pairs:" line, and --resume, with the
# one-process program and with the MPI one, must then give the bytes of a
# run that was never stopped.
set -uo pipefail
source "$(dirname "$0")/../cluster/script_support.sh" check-pair-ranks
serial=$(absolute "$1")
mpi=$(absolute "$2")
panel=$(absolute "$3")
part=$4
# The comparisons need few generated samples; the kill below needs pairs
# long enough to stop one midway, and sets its own count and series.
options=(--lags 2 --date quarter --window 80 --numsim 19 --series dlrealgdp,dlcpi,dtbilrate)
outputs=(pairs_results.csv pairs_summary.csv pairs_matrix.svg)

# run_in DIR COMMAND...: runs it with --out DIR/out, console and status
# kept in DIR.
run_in() {
  local dir=$1
  shift
  mkdir -p "$dir"
  timeout 300 "$@" --out "$dir/out" </dev/null >"$dir/stdout" 2>"$dir/stderr"
  echo $? >"$dir/status"
}

# same_outputs EXPECTED_DIR ACTUAL_DIR LABEL
same_outputs() {
  local name
  for name in "${outputs[@]}"; do
    cmp -s "$1/out/$name" "$2/out/$name" || fail "$3: $name differs from the single process's"
  done
}

# compare PRECISION
compare() {
  local single="$work/single" ranks_threads label dir r tested
  run_in "$single" "$serial" "$panel" "${options[@]}" --precision "$1" --threads 3
  [[ $(cat "$single/status") == 0 ]] || fail "the single process ended with status $(cat "$single/status")"
  for ranks_threads in "1 2" "2 1" "3 2"; do
    set -- $1 $ranks_threads
    label="$2 ranks of $3 threads"
    dir="$work/ranks_$2"
    QUORVANTELIS_WORK_TALLY="$dir/tally" run_in "$dir" "$ranks_run" "$2" "$mpi" "$panel" \
      "${options[@]}" --precision "$1" --threads "$3"
    same_outputs "$single" "$dir" "$label"
    for name in stdout status; do
      cmp -s "$single/$name" "$dir/$name" || fail "$label: $name differs from the single process's"
    done
    [[ ! -s "$dir/stderr" ]] || fail "$label: standard error is not empty: $(head -c 300 "$dir/stderr")"
    tested=0
    for ((r = 1; r < $2; ++r)); do
      tested=$((tested + $(sed -n "s/^rank $r: \([0-9]*\) pairs$/\1/p" "$dir/tally")))
    done
    [[ $2 -eq 1 || $tested -gt 0 ]] || fail "$label: no rank above 0 tested a pair ($(cat "$dir/tally"))"
  done
}

# rank_pid RANK: the process of that rank of the job writing into $work.
rank_pid() { pid_of_rank "$1" $(pgrep -f "quorvantelis-pairs-mpi .*--out $work/"); }

# stop_and_resume FAULT: the job stopped by FAULT (kill-rank-1, int-mpirun
# or term-mpirun) once its first pair is in the journal, then resumed.
stop_and_resume() {
  local fault=$1 whole="$work/whole" dir="$work/killed" job i lines resumed ranks
  # Twelve pairs, so that most are left to test when the job is stopped:
  # a signal passes through mpirun, and needs pairs of more generated
  # samples to find the job still running.
  local numsim=99
  [[ $fault == kill-rank-1 ]] || numsim=299
  options=(--lags 2 --date quarter --window 80 --numsim $numsim --series dlrealgdp,dlrealinv,dlcpi,dtbilrate)
  run_in "$whole" "$serial" "$panel" "${options[@]}" --threads 3
  mkdir -p "$dir"
  "$ranks_run" 3 "$mpi" "$panel" "${options[@]}" --threads 1 --out "$dir/out" \
    </dev/null >"$dir/stdout" 2>"$dir/stderr" &
  job=$!
  for ((i = 0; i < 3000; ++i)); do
    grep -qs '^end 0 ' "$dir/out/pairs.journal" || ! kill -0 "$job" 2>/dev/null && break
    sleep 0.01
  done
  ranks=$(rank_pid 0; rank_pid 1; rank_pid 2)
  case $fault in
    kill-rank-1) kill -KILL "$(rank_pid 1)" ;;
    int-mpirun) kill -INT "$(mpirun_pid "$job")" ;;
    term-mpirun) kill -TERM "$(mpirun_pid "$job")" ;;
  esac
  wait "$job"
  [[ $? -ne 0 ]] || fail "$fault: the job ended with status 0"
  # mpirun may end before its ranks: the files are looked at once they are gone.
  wait_until_gone $ranks
  lines=$(grep -c '^quorvantelis-pairs:' "$dir/stderr")
  [[ $lines -eq 1 ]] || fail "$fault: $lines lines of the program on standard error: $(cat "$dir/stderr")"
  [[ -s "$dir/out/pairs.journal" && ! -e "$dir/out/pairs_results.csv" ]] ||
    fail "$fault: the stopped job left no journal, or its tables"
  cp -r "$dir" "$work/killed_mpi"
  run_in "$dir" "$serial" "$panel" "${options[@]}" --threads 2 --resume
  run_in "$work/killed_mpi" "$ranks_run" 2 "$mpi" "$panel" "${options[@]}" --threads 1 --resume
  for resumed in "$dir" "$work/killed_mpi"; do
    [[ $(cat "$resumed/status") == 0 ]] ||
      fail "--resume in $resumed ended with status $(cat "$resumed/status"): $(cat "$resumed/stderr")"
    same_outputs "$whole" "$resumed" "--resume in $resumed"
  done
}

case $part in
  ranks-single) compare single ;;
  ranks-double) compare double ;;
  kill-rank-1 | int-mpirun | term-mpirun) stop_and_resume "$part" ;;
  *) echo "check_pair_ranks.sh: no part '$part'" >&2; exit 2 ;;
esac

if [[ $failures -gt 0 ]]; then
  echo "$failures failures"
  exit 1
fi
echo "pair ranks, $part: passed"
