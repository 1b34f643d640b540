#!/usr/bin/env bash
# Installs the build BUILD_DIR into a fresh prefix and checks what a user gets:
# the three programs (four with quorvantelis-mpi, where the build has it)
# answer --version and --help, their manual pages format without a warning,
# and the installed example runs.
#
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quorvantelis-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "check_install: $*" >&2
  exit 1
}

if ! command -v man >/dev/null; then
  "$(dirname "$0")/../support/install-debian-packages.sh" man-db
fi

cmake --install "$build" --prefix "$prefix" >/dev/null
programs=(quorvantelis quorvantelis-prepare quorvantelis-plot quorvantelis-pairs)
if [[ -x "$build/quorvantelis-mpi" ]]; then programs+=(quorvantelis-mpi); fi
if [[ -x "$build/quorvantelis-pairs-mpi" ]]; then programs+=(quorvantelis-pairs-mpi); fi
for program in "${programs[@]}"; do
  binary="$prefix/bin/$program"
  [[ -x "$binary" ]] || fail "$program was not installed"
  # Each output is taken whole before it is searched: grep -q stops reading at
  # its match, and a writer cut off by SIGPIPE would fail the pipeline.
  version=$("$binary" --version)
  [[ "$version" =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$program --version: $version"
  usage=$("$binary" --help)
  grep -q "^usage: $program" <<<"$usage" || fail "$program --help"
  page="$prefix/share/man/man1/$program.1"
  [[ -f "$page" ]] || fail "no manual page for $program"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "$page: $warnings"
  formatted=$(MANWIDTH=80 man -l "$page")
  grep -q "^NAME" <<<"$formatted" || fail "$page has no NAME section"
done

examples="$prefix/share/doc/quorvantelis/examples"
work="$prefix/run"
mkdir "$work"
cp "$examples/quorvantelis.inp" "$examples/quorvantelis_data.csv" "$work/"
(cd "$work" && "$prefix/bin/quorvantelis" --threads 2 </dev/null >/dev/null) || fail "the installed example does not run"
[[ -s "$work/quorvantelis_results.csv" ]] || fail "the installed example wrote no results table"
# The Python module, where the build has it: in the prefix's site folder for
# the interpreter it was built for, which imports it from there and tests.
module=""
site=$(sed -n 's/^QUORVANTELIS_PYTHON_INSTALL_DIR:STRING=//p' "$build/CMakeCache.txt")
python=$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
if [[ -n "$site" && -d "$build/python/quorvantelis" ]]; then
  [[ -f "$prefix/$site/quorvantelis/__init__.py" ]] || fail "the Python module is not in $prefix/$site"
  found=$(cd "$work" && PYTHONPATH="$prefix/$site" "$python" -c '
import quorvantelis, numpy as np
r = quorvantelis.granger({"y": np.sin(np.arange(60.0)), "x": np.cos(np.arange(60.0) * 1.3)},
                         "y", "x", 1, numsim=9)
print(quorvantelis.__file__)')
  [[ "$found" == "$prefix/$site/quorvantelis/__init__.py" ]] || fail "python imports the module from $found"
  module=", the Python module"
fi
echo "check_install: ${#programs[@]} programs, their manual pages${module} and the example installed in $prefix"
