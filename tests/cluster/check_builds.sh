#!/usr/bin/env bash
# check_builds.sh QUORVANTELIS_MPI FOREIGN EXAMPLES_DIR
#
# FOREIGN is quorvantelis-mpi built as another build (its fingerprint's
# sources differ). A job whose ranks are not all rank 0's build must end with
# status 5 and one line on standard error, from the lowest rank that differs,
# naming it and what differs, before rank 0 touches its folder: the earlier
# report stays as it was and no file is added. A job of FOREIGN alone runs.
set -uo pipefail
source "$(dirname "$0")/script_support.sh" check-builds
mpi=$(absolute "$1")
foreign=$(absolute "$2")
examples=$(absolute "$3")

# make_case DIR: the example's inputs, 99 generated samples on the full
# sample only, and the report of an earlier run.
make_case() {
  mkdir -p "$1"
  cp "$examples/quorvantelis.inp" "$examples/quorvantelis_data.csv" "$1/"
  sed -i -e '5s/^ *[0-9]*/   99/' -e '12s/^ *[0-9]*/  999/' "$1/quorvantelis.inp"
  echo "the report of an earlier run" >"$1/quorvantelis.out"
}

# listing DIR: every file with its size, time and checksum.
listing() {
  (cd "$1" && find . -type f -printf '%P %s %T@ ' -exec md5sum {} \; | sort)
}

# run_job DIR MPIRUN_ARGS...: the job in DIR, its standard error and status
# beside the folder, so that the folder holds only what the program wrote.
run_job() {
  local dir=$1
  shift
  (cd "$dir" && timeout 120 "$ranks_run" "$@" </dev/null >../"$(basename "$dir")".stdout \
    2>../"$(basename "$dir")".stderr; echo $? >../"$(basename "$dir")".status)
}

hash='[0-9a-f]{64}'
# The cases: a name, the rank that must be named, and the job's ranks as
# mpirun's application contexts.
cases=("rank_1|1|1 $mpi : -np 1 $foreign"
       "rank_0|1|1 $foreign : -np 2 $mpi"
       "rank_2|2|2 $mpi : -np 1 $foreign")
declare -A told
for job in "${cases[@]}"; do
  IFS='|' read -r name named job_ranks <<<"$job"
  dir="$work/$name"
  make_case "$dir"
  before=$(listing "$dir")
  run_job "$dir" $job_ranks
  status=$(cat "$dir.status")
  [[ $status == 5 ]] || fail "$name: the job ended with status $status, not 5"
  lines=$(wc -l <"$dir.stderr")
  line=$(head -n 1 "$dir.stderr")
  [[ $lines -eq 1 ]] || fail "$name: $lines lines on standard error: $(head -c 600 "$dir.stderr")"
  expected="^quorvantelis: rank $named is a different build: "
  expected+="sources ($hash) against rank 0's ($hash)\$"
  if [[ $line =~ $expected ]]; then
    told[$name]="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
  else
    fail "$name: the line is not rank $named's sources: $line"
  fi
  [[ ! -s "$dir.stdout" ]] || fail "$name: standard output: $(head -c 300 "$dir.stdout")"
  [[ "$(listing "$dir")" == "$before" ]] || fail "$name: the folder changed: $(listing "$dir")"
done
# Each build's hash is its own whichever rank runs it.
read -r foreign_hash mpi_hash <<<"${told[rank_1]:-}"
[[ -n $foreign_hash && $foreign_hash != "$mpi_hash" ]] ||
  fail "the two builds told the same sources, or none"
[[ ${told[rank_0]:-} == "$mpi_hash $foreign_hash" ]] ||
  fail "rank 0's build told other sources: ${told[rank_0]:-} against ${told[rank_1]:-}"

dir="$work/foreign_alone"
make_case "$dir"
run_job "$dir" 2 "$foreign"
status=$(cat "$dir.status")
[[ $status == 0 ]] ||
  fail "the foreign build alone ended with status $status: $(head -c 600 "$dir.stderr")"
[[ ! -s "$dir.stderr" ]] || fail "the foreign build alone wrote on standard error"
grep -q '^0,1,52,usual_F,' "$dir/quorvantelis_results.csv" 2>/dev/null ||
  fail "the foreign build alone wrote no results"

# Ranks of one build given different precisions would compute in different
# types: the job stops as for builds that differ, naming the precisions.
precision_cases=("precision_rank_1|1 $mpi : -np 1 $mpi --precision double|precision double against rank 0's float"
                 "precision_rank_0|1 $mpi --precision double : -np 2 $mpi --precision single|precision float against rank 0's double")
for job in "${precision_cases[@]}"; do
  IFS='|' read -r name job_ranks told_precision <<<"$job"
  dir="$work/$name"
  make_case "$dir"
  before=$(listing "$dir")
  run_job "$dir" $job_ranks
  status=$(cat "$dir.status")
  [[ $status == 5 ]] || fail "$name: the job ended with status $status, not 5"
  expected="quorvantelis: rank 1 is a different build: $told_precision"
  [[ "$(cat "$dir.stderr")" == "$expected" ]] ||
    fail "$name: standard error is not '$expected': $(head -c 600 "$dir.stderr")"
  [[ ! -s "$dir.stdout" ]] || fail "$name: standard output: $(head -c 300 "$dir.stdout")"
  [[ "$(listing "$dir")" == "$before" ]] || fail "$name: the folder changed: $(listing "$dir")"
done

# The ranks compare the precisions of their command lines, so rank 0 refuses
# an options file that asks for another one, touching nothing; given to every
# rank, the precision holds.
dir="$work/options_file"
make_case "$dir"
echo "--precision double" >"$dir/quorvantelis.options"
before=$(listing "$dir")
run_job "$dir" 2 "$mpi"
status=$(cat "$dir.status")
[[ $status == 2 ]] || fail "options_file: the job ended with status $status, not 2"
expected="quorvantelis: quorvantelis.options: line 1: quorvantelis-mpi takes the precision from "
expected+="the command line of every rank, not from this file: give them --precision double"
[[ "$(cat "$dir.stderr")" == "$expected" ]] ||
  fail "options_file: standard error is not the refusal: $(head -c 600 "$dir.stderr")"
[[ "$(listing "$dir")" == "$before" ]] || fail "options_file: the folder changed: $(listing "$dir")"
run_job "$dir" 2 "$mpi" --precision double
status=$(cat "$dir.status")
[[ $status == 0 ]] ||
  fail "options_file: --precision double ended with status $status: $(head -c 600 "$dir.stderr")"
[[ "$(sed -n 2p "$dir/quorvantelis.out")" == $'Arithmetic: double precision\r' ]] ||
  fail "options_file: the report does not say double precision: $(head -c 200 "$dir/quorvantelis.out")"

if [[ $failures -gt 0 ]]; then
  echo "$failures failures"
  exit 1
fi
echo "builds: every mixed job stopped with status 5, or 2 for an options file, its folder untouched"
