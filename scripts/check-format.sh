#!/usr/bin/env bash
# Fails when a C++ source is not laid out as clang-format 14 lays it out by
# .clang-format; tests/.clang-format leaves the tests' case tables as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cc' '*.h' | xargs clang-format-14 --dry-run --Werror
