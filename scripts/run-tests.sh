#!/usr/bin/env bash
# Checks that the sources keep clang-format's layout; builds quorvantelis
# and quorvantelis-mpi with their tests and runs the suite, once optimised and once with the address and undefined-behaviour
# sanitizers (Open MPI is installed first where it is missing); then the tests
# that run threads (the pool, the executor, the runner, the bootstrap counts
# and a golden run on three threads) once more with the thread sanitizer; then the golden
# runs and the certified comparisons' designs in the checking build, which
# computes every generated sample's statistics exactly as well; last the fuzz
# targets, built with clang.
#
# The build folders are build, build-sanitize, build-tsan, build-check and
# build-fuzz; BUILD_PREFIX replaces "build" in their names.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-build-tools.sh --mpi --format
# The sources as clang-format lays them out, first: it takes a second.
scripts/check-format.sh
# What the checks against R, pandas, Chromium, pdflatex, pdftoppm and man need, installed once up
# front so that tests running side by side do not each install it (where
# there is no apt-get run as root, those checks are skipped).
tests/support/install-debian-packages.sh r-base-core r-base-dev r-cran-lmtest r-cran-rcpp r-cran-testthat \
  python3-pil python3-pandas python3-pytest strace \
  chromium-headless-shell man-db texlive-latex-base poppler-utils || [ $? -eq 77 ]
jobs=$(nproc)
prefix=${BUILD_PREFIX:-build}

cmake -S . -B "$prefix" -DCMAKE_BUILD_TYPE=Release -DQUORVANTELIS_TESTS=ON -DQUORVANTELIS_MPI=ON >/dev/null
cmake --build "$prefix" -j"$jobs"
ctest --test-dir "$prefix" --output-on-failure -j"$jobs"

# The bindings are tested in the first build: the Python module cannot load
# the sanitizers' runtime into Python, and R compiles its package with R's
# own flags.
cmake -S . -B "$prefix-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANTELIS_SANITIZE=ON \
  -DQUORVANTELIS_MPI=ON -DQUORVANTELIS_PYTHON=OFF -DQUORVANTELIS_R=OFF >/dev/null
cmake --build "$prefix-sanitize" -j"$jobs"
LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan_suppressions.txt print_suppressions=0 ${LSAN_OPTIONS:-}" \
  ctest --test-dir "$prefix-sanitize" --output-on-failure -j"$jobs"

# Only what the threaded tests need is built; any report of a race fails the run.
threaded_tests=(sample_runner_test one_sample_test bootstrap_test thread_pool_test executor_test
                causality_run_test pair_schedule_test)
threaded_pattern="^($(IFS='|'; echo "${threaded_tests[*]}"))\\.|^golden_threads_3\$"
cmake -S . -B "$prefix-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANTELIS_TSAN=ON \
  -DQUORVANTELIS_PYTHON=OFF -DQUORVANTELIS_R=OFF >/dev/null
cmake --build "$prefix-tsan" -j"$jobs" --target quorvantelis "${threaded_tests[@]}"
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
  ctest --test-dir "$prefix-tsan" --output-on-failure -j"$jobs" -R "$threaded_pattern"

# Every certified comparison of the golden runs and of the hard designs
# checked against the exact statistics; a difference ends a run with status 70.
cmake -S . -B "$prefix-check" -DCMAKE_BUILD_TYPE=Release -DQUORVANTELIS_CHECK_COMPARISONS=ON \
  -DQUORVANTELIS_MPI=OFF -DQUORVANTELIS_PYTHON=OFF -DQUORVANTELIS_R=OFF >/dev/null
cmake --build "$prefix-check" -j"$jobs" --target quorvantelis certified_comparisons_test \
  comparison_check_test
ctest --test-dir "$prefix-check" --output-on-failure -j"$jobs" \
  -R "^golden_|^certified_comparisons_test\\.|^comparison_check_test\\."

# The fuzz targets, built with clang and libFuzzer: the regression inputs,
# then a minute of fuzzing each target (tests/fuzz/run_fuzz.sh). Any crash,
# sanitizer report or hang fails the run.
scripts/install-build-tools.sh --fuzz
cmake -S . -B "$prefix-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANTELIS_FUZZ=ON -DQUORVANTELIS_TESTS=OFF -DQUORVANTELIS_PYTHON=OFF -DQUORVANTELIS_R=OFF \
  >/dev/null
cmake --build "$prefix-fuzz" -j"$jobs" --target fuzz_targets
tests/fuzz/run_fuzz.sh "$prefix-fuzz" 60
