#!/usr/bin/env bash
# Builds the R source package, installs it into a library of its own (the
# engine compiled inside R, one job a CPU) and runs its testthat tests
# against the programs of the build. Exit 77 (skipped) without testthat.
# check_r_package.sh BUILD_DIR R RSCRIPT TARBALL
set -euo pipefail
build=$1 r=$2 rscript=$3 tarball=$4
if ! "$rscript" -e 'quit(status = !requireNamespace("testthat", quietly = TRUE))'; then
  echo "no testthat for R (apt-get install r-cran-testthat)"
  exit 77
fi
cmake --build "$build" --target r_package
library=$(mktemp -d)
trap 'rm -rf "$library"' EXIT
if ! MAKEFLAGS=-j$(nproc) "$r" CMD INSTALL --no-docs -l "$library" "$tarball" \
    >"$library/install.log" 2>&1; then
  cat "$library/install.log"
  exit 1
fi
QUORVANTELIS_BUILD=$build R_LIBS=$library "$rscript" -e "
  testthat::test_dir('$build/r/quorvantelis/tests/testthat', package = 'quorvantelis',
                     load_package = 'installed', reporter = 'summary',
                     stop_on_failure = TRUE)"
