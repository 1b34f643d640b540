# Sourced by the cluster's test scripts: absolute paths, a scratch folder
# removed on exit, and failures counted.
#   source script_support.sh NAME  (the scratch folder's name)
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
ranks_run="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/run_on_ranks.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# pid_of_rank RANK PID...: the one of the PIDs that is that rank of an Open
# MPI job, by the rank its environment names.
pid_of_rank() {
  local rank=$1 pid
  shift
  for pid in "$@"; do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "OMPI_COMM_WORLD_RANK=$rank"; then
      echo "$pid"
      return
    fi
  done
}

# mpirun_pid PID: PID if it is mpirun, or the mpirun among its descendants
# (the shell may or may not have replaced itself with it; Debian's mpirun
# is a link whose process is named orterun).
mpirun_pid() {
  local pid
  [[ "$(tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | head -n 1)" == mpirun ]] && { echo "$1"; return; }
  for pid in $(pgrep -P "$1"); do mpirun_pid "$pid"; done
}

# wait_until_gone PID...: returns once none of the processes runs, or after
# a minute.
wait_until_gone() {
  local pid i
  for pid in "$@"; do
    for ((i = 0; i < 600; ++i)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  done
}
