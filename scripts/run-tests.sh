#!/usr/bin/env bash
# Builds quorvantelis with its tests and runs the suite, once optimised and
# once with the address and undefined-behaviour sanitizers; then the tests
# that run threads (the pool, the runner, the bootstrap counts and a golden
# run on three threads) once more with the thread sanitizer.
#
# The build folders are build, build-sanitize and build-tsan; BUILD_PREFIX
# replaces "build" in their names.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-build-tools.sh
jobs=$(nproc)
prefix=${BUILD_PREFIX:-build}

cmake -S . -B "$prefix" -DCMAKE_BUILD_TYPE=Release -DQUORVANTELIS_TESTS=ON >/dev/null
cmake --build "$prefix" -j"$jobs"
ctest --test-dir "$prefix" --output-on-failure -j"$jobs"

cmake -S . -B "$prefix-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANTELIS_SANITIZE=ON >/dev/null
cmake --build "$prefix-sanitize" -j"$jobs"
ctest --test-dir "$prefix-sanitize" --output-on-failure -j"$jobs"

# Only what the threaded tests need is built; any report of a race fails the run.
threaded_tests=(test_runner_test split_test_test bootstrap_test)
threaded_pattern="^($(IFS='|'; echo "${threaded_tests[*]}"))\\.|^golden_threads_3\$"
cmake -S . -B "$prefix-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANTELIS_TSAN=ON >/dev/null
cmake --build "$prefix-tsan" -j"$jobs" --target quorvantelis "${threaded_tests[@]}"
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
  ctest --test-dir "$prefix-tsan" --output-on-failure -j"$jobs" -R "$threaded_pattern"
