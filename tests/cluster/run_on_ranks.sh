#!/usr/bin/env bash
# run_on_ranks.sh RANKS PROGRAM [ARGS...]
# Runs PROGRAM as an MPI job of RANKS ranks on this machine, however many
# CPUs it has, each rank free to use every CPU; mpirun's own notices about
# ranks that end with a non-zero status are left out, so that a job's
# standard error is the program's.
set -euo pipefail
ranks=$1
shift
as_root=()
if [[ $(id -u) -eq 0 ]]; then as_root=(--allow-run-as-root); fi
exec mpirun -q "${as_root[@]}" --oversubscribe --bind-to none -np "$ranks" "$@"
