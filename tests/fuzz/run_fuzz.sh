#!/usr/bin/env bash
# Replays the regression inputs of each fuzz target, then fuzzes it for
# SECONDS from a copy of its seed corpus, so that the tree is never written
# to. A crash, sanitizer report, leak, timeout (10 s) or use of more than
# 2 GB by one input fails the run; the input is kept in BUILD/fuzz-findings/.
# Usage: tests/fuzz/run_fuzz.sh BUILD SECONDS
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
findings="$build/fuzz-findings"
logs="$build/fuzz-logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings" "$logs"

# Runs a fuzzer with its output in `log`; shows the end of it on a finding.
run_logged() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz finding: see $log; the input is in $findings" >&2
    return 1
  fi
}

# One target: its regression inputs, then SECONDS of fuzzing; the summary
# line goes to its own file, so that targets fuzzed side by side report in order.
fuzz_target() {
  local target=$1
  local fuzzer="$build/tests/fuzz/${target}_fuzz"
  local options=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/$target-")
  if [ -f "$here/$target.dict" ]; then options+=(-dict="$here/$target.dict"); fi
  local regressions
  mapfile -t regressions < <(find "$here/regressions/$target" -type f 2>/dev/null | sort)
  if [ ${#regressions[@]} -gt 0 ]; then
    run_logged "$logs/$target-regressions.log" "$fuzzer" "${options[@]}" "${regressions[@]}"
  fi
  cp -r "$here/corpus/$target" "$scratch/$target"
  run_logged "$logs/$target.log" "$fuzzer" "${options[@]}" -max_total_time="$seconds" "$scratch/$target"
  echo "$target: ${#regressions[@]} regression inputs; $(grep -E '^#[0-9]+.*DONE' "$logs/$target.log" | tail -n 1)" \
    >"$scratch/$target.summary"
}

# The targets run side by side, as many at once as there are CPUs, so that
# each still gets about a CPU for its SECONDS.
targets=(layout parameters data prepare)
parallel=$(nproc)
failed=0
pids=()
for target in "${targets[@]}"; do
  fuzz_target "$target" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
for target in "${targets[@]}"; do
  if [ -f "$scratch/$target.summary" ]; then cat "$scratch/$target.summary"; fi
done
exit "$failed"
