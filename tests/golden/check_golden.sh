#!/usr/bin/env bash
# Runs BINARY on every golden case and compares the outputs byte for byte.
#
#   check_golden.sh BINARY CASES_DIR [ARGS...]
#
# Each CASES_DIR/NAME/ holding a quorvantelis.inp is one case. Its inputs are
# copied into a fresh folder, where `BINARY ARGS...` runs with stdin from
# /dev/null and the caller's environment. The outputs are compared with
# NAME/expected/: quorvantelis.out without its clock lines,
# quorvantelis_window_pvalues.csv and quorvantelis_results.csv (a file missing
# on one side is a mismatch), stdout, stderr and status (the exit status). Any
# other file the run leaves behind is a mismatch too.
#
# GOLDEN_JOBS sets how many cases run at once (default: the number of
# processors), GOLDEN_TIMEOUT the seconds one run may take (default 300).
# GOLDEN_CPU_FLAGS names CPU flags, as /proc/cpuinfo has them, without any
# of which the check is skipped with status 77 (ARGS that ask for a build of
# the kernels such a CPU cannot run).
#
# record_expected.sh sources this file for golden_run_case, so that the
# expected files are made exactly the way they are checked.

golden_inputs=(quorvantelis.inp quorvantelis_data.csv)
golden_outputs=(quorvantelis.out quorvantelis_window_pvalues.csv quorvantelis_results.csv stdout stderr
  status)

# The report without the lines that carry clock readings: the run's start and
# end times and the date after each.
golden_filter_report() {
  LC_ALL=C sed -E '/^(Run Started at:|Current Date:|Run Ended at:)/d' "$1"
}

# golden_run_case CASE_DIR OUT_DIR BINARY [ARGS...]
# Runs one case in a folder of its own and leaves the files to compare in
# OUT_DIR (which must exist and be empty). Returns non-zero only when the run
# could not be set up.
golden_run_case() {
  local case_dir=$1 out_dir=$2
  shift 2
  local work
  work=$(mktemp -d "${TMPDIR:-/tmp}/golden-run.XXXXXX") || return 1
  local name
  for name in "${golden_inputs[@]}"; do
    if [[ -e "$case_dir/$name" ]]; then cp "$case_dir/$name" "$work/" || return 1; fi
  done
  local status=0
  (cd "$work" && exec timeout "${GOLDEN_TIMEOUT:-300}" "$@" </dev/null >"$out_dir/stdout" 2>"$out_dir/stderr") ||
    status=$?
  printf '%d\n' "$status" >"$out_dir/status"
  if [[ -e "$work/quorvantelis.out" ]]; then
    golden_filter_report "$work/quorvantelis.out" >"$out_dir/quorvantelis.out"
  fi
  for name in quorvantelis_window_pvalues.csv quorvantelis_results.csv; do
    if [[ -e "$work/$name" ]]; then cp "$work/$name" "$out_dir/"; fi
  done
  # The coefficients file holds the printout's numbers in full, which the
  # report already pins; it is expected and not compared.
  # Anything else the run wrote is kept under its own name, to be reported.
  local path base
  for path in "$work"/* "$work"/.[!.]*; do
    [[ -e "$path" ]] || continue
    base=${path##*/}
    case " ${golden_inputs[*]} quorvantelis.out quorvantelis_window_pvalues.csv quorvantelis_results.csv quorvantelis_coefficients.csv " in
      *" $base "*) ;;
      *) cp -r "$path" "$out_dir/extra.$base" ;;
    esac
  done
  rm -rf "$work"
}

# golden_compare EXPECTED_DIR ACTUAL_DIR: prints the mismatches, returns 1 if any.
golden_compare() {
  local expected=$1 actual=$2 failed=0 name
  for name in "${golden_outputs[@]}"; do
    if [[ -e "$expected/$name" && ! -e "$actual/$name" ]]; then
      echo "  $name: expected, but the run did not write it"
      failed=1
    elif [[ ! -e "$expected/$name" && -e "$actual/$name" ]]; then
      echo "  $name: written, but not expected; it begins:"
      head -n 3 "$actual/$name" | cut -c1-160 | sed 's/^/    /'
      failed=1
    elif [[ -e "$expected/$name" ]] && ! cmp -s "$expected/$name" "$actual/$name"; then
      local first
      first=$(cmp "$expected/$name" "$actual/$name" 2>&1)
      first=${first//"$expected/"/expected/}
      first=${first//"$actual/"/actual/}
      echo "  $name differs: $first"
      diff -u --label "expected/$name" --label "actual/$name" "$expected/$name" "$actual/$name" |
        head -n 20 | cut -c1-240
      failed=1
    fi
  done
  if [[ "$(cat "$actual/status" 2>/dev/null)" == 124 ]]; then
    echo "  (status 124: the run was stopped after ${GOLDEN_TIMEOUT:-300} s)"
  fi
  local path
  for path in "$actual"/extra.*; do
    [[ -e "$path" ]] || continue
    echo "  unexpected file left by the run: ${path##*/extra.}"
    failed=1
  done
  return "$failed"
}

# golden_check_case CASE_DIR RESULT_FILE BINARY [ARGS...]: writes "ok" or
# "FAIL" and the mismatches into RESULT_FILE.
golden_check_case() {
  local case_dir=$1 result=$2
  shift 2
  local actual
  actual=$(mktemp -d "${TMPDIR:-/tmp}/golden-actual.XXXXXX") || { echo "FAIL" >"$result"; return; }
  {
    if [[ ! -d "$case_dir/expected" ]]; then
      echo "FAIL"
      echo "  no expected/ folder (made by record_expected.sh)"
    elif ! golden_run_case "$case_dir" "$actual" "$@"; then
      echo "FAIL"
      echo "  the run could not be set up"
    else
      local report
      if report=$(golden_compare "$case_dir/expected" "$actual"); then
        echo "ok"
      else
        echo "FAIL"
        printf '%s\n' "$report"
      fi
    fi
  } >"$result" 2>&1
  rm -rf "$actual"
}

# The case folders of CASES_DIR, in the C locale's order.
golden_list_cases() {
  local dir
  while IFS= read -r dir; do
    [[ -f "$dir/quorvantelis.inp" ]] && printf '%s\n' "$dir"
  done < <(LC_ALL=C find "$1" -mindepth 1 -maxdepth 1 -type d | LC_ALL=C sort)
}

# An absolute path for a binary given with a folder; a bare name is looked up
# in PATH when it runs.
golden_resolve_binary() {
  local binary=$1
  if [[ "$binary" == */* ]]; then
    [[ -x "$binary" && ! -d "$binary" ]] || { echo "check_golden: not an executable: $binary" >&2; return 1; }
    binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
  fi
  printf '%s\n' "$binary"
}

# The first of the given CPU flags that /proc/cpuinfo does not list, if any.
golden_missing_cpu_flag() {
  local flags flag
  flags=" $(grep -m 1 '^flags' /proc/cpuinfo 2>/dev/null | cut -d: -f2) "
  for flag in "$@"; do
    [[ "$flags" == *" $flag "* ]] || { printf '%s\n' "$flag"; return; }
  done
}

golden_main() {
  local missing
  # shellcheck disable=SC2086 # a list of flags
  missing=$(golden_missing_cpu_flag ${GOLDEN_CPU_FLAGS:-})
  if [[ -n "$missing" ]]; then
    echo "golden: skipped, this CPU has no $missing"
    return 77
  fi
  if [[ $# -lt 2 ]]; then
    echo "usage: check_golden.sh BINARY CASES_DIR [ARGS...]" >&2
    return 2
  fi
  local binary cases_dir=$2
  binary=$(golden_resolve_binary "$1") || return 2
  shift 2
  [[ -d "$cases_dir" ]] || { echo "check_golden: no folder $cases_dir" >&2; return 2; }

  local cases=()
  mapfile -t cases < <(golden_list_cases "$cases_dir")
  if [[ ${#cases[@]} -eq 0 ]]; then
    echo "check_golden: no cases in $cases_dir" >&2
    return 2
  fi

  local results
  results=$(mktemp -d "${TMPDIR:-/tmp}/golden-results.XXXXXX") || return 2
  local jobs=${GOLDEN_JOBS:-$(nproc 2>/dev/null || echo 4)}
  local i running=0
  for i in "${!cases[@]}"; do
    if [[ $running -ge $jobs ]]; then
      wait -n
      running=$((running - 1))
    fi
    golden_check_case "${cases[$i]}" "$results/$i" "$binary" "$@" &
    running=$((running + 1))
  done
  wait

  local passed=0 failed=0 outcome
  for i in "${!cases[@]}"; do
    outcome=$(head -n 1 "$results/$i" 2>/dev/null)
    if [[ "$outcome" == ok ]]; then
      passed=$((passed + 1))
      echo "ok    ${cases[$i]##*/}"
    else
      failed=$((failed + 1))
      echo "FAIL  ${cases[$i]##*/}"
      tail -n +2 "$results/$i" 2>/dev/null
    fi
  done
  rm -rf "$results"
  echo "golden: $passed passed, $failed failed"
  [[ $failed -eq 0 ]]
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -uo pipefail
  golden_main "$@"
  exit $?
fi
