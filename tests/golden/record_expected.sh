#!/usr/bin/env bash
# Stores the expected outputs of every golden case, run with BINARY:
#
#   record_expected.sh BINARY [CASES_DIR [ARGS...]]
#
# CASES_DIR defaults to cases/ beside this script; ARGS are what every run
# of the set takes, as its golden tests give them. Each NAME/expected/ is
# replaced as a whole, so a file the run does not write is absent there too.
# Run it with a binary built from code whose results are to be kept, never in
# CI: whatever BINARY writes becomes the reference.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=check_golden.sh
source "$here/check_golden.sh"

if [[ $# -lt 1 ]]; then
  echo "usage: record_expected.sh BINARY [CASES_DIR [ARGS...]]" >&2
  exit 2
fi
binary=$(golden_resolve_binary "$1")
cases_dir=${2:-$here/cases}
shift $(($# < 2 ? $# : 2))

mapfile -t cases < <(golden_list_cases "$cases_dir")
if [[ ${#cases[@]} -eq 0 ]]; then
  echo "record_expected: no cases in $cases_dir" >&2
  exit 2
fi
for case_dir in "${cases[@]}"; do
  rm -rf "$case_dir/expected"
  mkdir "$case_dir/expected"
  golden_run_case "$case_dir" "$case_dir/expected" "$binary" "$@"
  if compgen -G "$case_dir/expected/extra.*" >/dev/null; then
    echo "record_expected: ${case_dir##*/}: the run left other files:" "$(cd "$case_dir/expected" && echo extra.*)" >&2
    exit 1
  fi
  printf 'recorded %-32s status %s\n' "${case_dir##*/}" "$(cat "$case_dir/expected/status")"
done
