#!/usr/bin/env bash
# Times quorvantelis on the benchmark designs.
#
#   scripts/bench.sh [-n RUNS] [--cpu C] [--designs "small large"] REV
#       Builds git revision REV and the current work tree (uncommitted changes
#       included) in Release and times both on each design, alternating the
#       two binaries run by run, once pinned to one CPU and once on the whole
#       affinity mask.
#   scripts/bench.sh [-n RUNS] [--cpu C] --scaling DESIGN
#       Builds only the work tree and times it on DESIGN with the affinity mask
#       cut to the first 1, 2, 4, 8, ... and finally all P CPUs.
#   --tree-args "ARGS" (with either form) passes ARGS to the work tree's
#       binary only, for example "--kernels avx2".
#   --scale (with either form) first raises each design's numsim until one
#       thread of the work tree takes at least 10 s (at most 99999), so that
#       the start of a run does not decide the ratios.
#
# Builds go to build-bench/ (ignored by git). Every run gets a fresh copy of
# the design folder in a temporary folder; its output is thrown away after a
# checksum of the report (without its clock-time lines) and the window file
# has been taken: the "output" column tells whether all runs of a row wrote
# the same results. A run that
# exits with a non-zero status stops the script with its stderr.
set -euo pipefail
export LC_ALL=C

usage() {
  cat <<'EOF'
usage: scripts/bench.sh [-n RUNS] [--cpu C] [--scale] [--tree-args "ARGS"] [--designs "D1 D2 ..."] REV
       scripts/bench.sh [-n RUNS] [--cpu C] [--scale] [--tree-args "ARGS"] --scaling DESIGN

  REV             git revision to compare against the current work tree
                  (speed-up = REV median / work-tree median)
  --scaling D     time only the work tree on design D with 1, 2, 4, ... P CPUs
  -n RUNS         runs of each binary per design and mode (integer >= 3, default 3)
  --designs LIST  designs to run, separated by blanks (default: small windows large largest)
  --cpu C         CPU for the one-thread runs and first CPU of the scaling sets (default:
                  the first CPU of the affinity mask); the CPU must be in the mask
  --tree-args A   arguments given to the work tree's binary only (split at blanks)
  --scale         raise each design's numsim until one thread of the work tree takes at
                  least 10 s (at most 99999); the table then gives the numsim used
  -h, --help      show this message

Designs are the folders of $QUORVANTELIS_BENCH_DIR (default /work/shared/bench).
EOF
}

fail_usage() {
  echo "bench.sh: $*" >&2
  usage >&2
  exit 2
}

note() { echo "bench.sh: $*" >&2; }

# ---------------------------------------------------------------- arguments

runs=3
scale=0
tree_args=()
designs=""
designs_given=0
scaling_design=""
rev=""
chosen_cpu=""
while (($# > 0)); do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    -n)
      (($# >= 2)) || fail_usage "-n needs a number of runs"
      runs="$2"; shift 2 ;;
    -n*) runs="${1#-n}"; shift ;;
    --runs=*) runs="${1#--runs=}"; shift ;;
    --designs)
      (($# >= 2)) || fail_usage "--designs needs a list of designs"
      designs="$2"; designs_given=1; shift 2 ;;
    --designs=*) designs="${1#--designs=}"; designs_given=1; shift ;;
    --scaling)
      (($# >= 2)) || fail_usage "--scaling needs a design"
      scaling_design="$2"; shift 2 ;;
    --scaling=*) scaling_design="${1#--scaling=}"; shift ;;
    --scale) scale=1; shift ;;
    --tree-args)
      (($# >= 2)) || fail_usage "--tree-args needs a value"
      read -r -a tree_args <<<"$2"
      shift 2
      ;;
    --cpu)
      (($# >= 2)) || fail_usage "--cpu needs a CPU number"
      chosen_cpu="$2"; shift 2 ;;
    --cpu=*) chosen_cpu="${1#--cpu=}"; shift ;;
    --) shift; break ;;
    -*) fail_usage "unknown option '$1'" ;;
    *)
      [[ -z "$rev" ]] || fail_usage "more than one revision given ('$rev', '$1')"
      rev="$1"; shift ;;
  esac
done
if (($# > 0)); then
  [[ -z "$rev" && $# -eq 1 ]] || fail_usage "unexpected arguments: $*"
  rev="$1"
fi

if ! [[ "$runs" =~ ^[0-9]+$ ]] || ((10#$runs < 3)); then
  fail_usage "RUNS must be an integer of at least 3 (got '$runs')"
fi
runs=$((10#$runs))

if [[ -n "$scaling_design" ]]; then
  [[ -z "$rev" ]] || fail_usage "--scaling takes no revision (got '$rev')"
  ((designs_given == 0)) || fail_usage "--scaling takes one design, not --designs"
  [[ "$scaling_design" =~ ^[^[:space:]]+$ ]] || fail_usage "--scaling takes a single design"
  designs="$scaling_design"
else
  [[ -n "$rev" ]] || fail_usage "no revision given"
  ((designs_given == 1)) || designs="small windows large largest"
fi

bench_dir="${QUORVANTELIS_BENCH_DIR:-/work/shared/bench}"
read -r -a design_list <<<"$designs"
((${#design_list[@]} > 0)) || fail_usage "--designs is empty"
for d in "${design_list[@]}"; do
  if [[ "$d" == */* || ! -f "$bench_dir/$d/quorvantelis.inp" || ! -f "$bench_dir/$d/quorvantelis_data.csv" ]]; then
    known=$(cd "$bench_dir" 2>/dev/null && for f in */quorvantelis.inp; do printf '%s ' "${f%/*}"; done)
    fail_usage "unknown design '$d' (designs in $bench_dir: ${known:-none})"
  fi
done

for tool in cmake git taskset /usr/bin/time md5sum; do
  command -v "$tool" >/dev/null || { note "needs '$tool', which is not installed"; exit 1; }
done

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -n "$rev" ]]; then
  rev_sha=$(git -C "$repo" rev-parse --verify --quiet "$rev^{commit}") ||
    fail_usage "'$rev' is not a revision of $repo"
  rev_short=$(git -C "$repo" rev-parse --short "$rev_sha")
fi

# ------------------------------------------------------------ affinity mask

# Expands a CPU list such as "0-3,8,10-11" into one CPU number a word.
expand_cpu_list() {
  local part list=()
  local IFS=,
  for part in $1; do
    if [[ "$part" == *-* ]]; then
      local a=${part%-*} b=${part#*-} stride=1
      if [[ "$b" == *:* ]]; then stride=${b#*:}; b=${b%:*}; fi
      for ((c = a; c <= b; c += stride)); do list+=("$c"); done
    else
      list+=("$part")
    fi
  done
  printf '%s ' "${list[@]}"
}

# Writes CPU numbers (one a word, in the given order) as a list with ranges: "0-3,8".
cpu_ranges() {
  local out="" start=$1 prev=$1 c
  shift
  for c in "$@" ""; do
    if [[ -n "$c" && $c -eq $((prev + 1)) ]]; then prev=$c; continue; fi
    if ((start == prev)); then out+=",$start"; else out+=",$start-$prev"; fi
    [[ -z "$c" ]] || { start=$c; prev=$c; }
  done
  echo "${out#,}"
}

mask_list=$(awk '/^Cpus_allowed_list:/ { print $2 }' "/proc/$$/status" 2>/dev/null || true)
if [[ -z "$mask_list" ]]; then
  mask_list=$(taskset -cp $$ | sed 's/.*: *//')
fi
read -r -a mask_cpus <<<"$(expand_cpu_list "$mask_list")"
P=${#mask_cpus[@]}
((P > 0)) || { note "could not read the CPU affinity mask"; exit 1; }
if [[ -n "$chosen_cpu" ]]; then
  [[ "$chosen_cpu" =~ ^[0-9]+$ ]] || fail_usage "--cpu takes a CPU number (got '$chosen_cpu')"
  # Rotate the mask so that it starts at the chosen CPU.
  for ((i = 0; i < P; i++)); do [[ ${mask_cpus[i]} -ne $((10#$chosen_cpu)) ]] || break; done
  ((i < P)) || fail_usage "CPU $chosen_cpu is not in the affinity mask ($mask_list)"
  mask_cpus=("${mask_cpus[@]:i}" "${mask_cpus[@]:0:i}")
fi
first_cpu=${mask_cpus[0]}

# ------------------------------------------------------------------ helpers

tmp_root=$(mktemp -d "${TMPDIR:-/tmp}/quorvantelis-bench.XXXXXX")
trap 'rm -rf "$tmp_root"' EXIT

jobs=$(nproc)

# build_tree SOURCE BUILD LABEL: configures and builds the target quorvantelis.
build_tree() {
  local src=$1 build=$2 label=$3 log
  log="$build.log"
  mkdir -p "$build"
  local gen=()
  if [[ ! -f "$build/CMakeCache.txt" ]] && command -v ninja >/dev/null; then gen=(-G Ninja); fi
  note "building $label in ${build#"$repo"/}"
  if ! { cmake -S "$src" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DQUORVANTELIS_TESTS=OFF &&
         cmake --build "$build" --target quorvantelis -j"$jobs"; } >"$log" 2>&1; then
    note "build of $label failed; the end of $log:"
    tail -n 40 "$log" >&2
    exit 1
  fi
  [[ -x "$build/quorvantelis" ]] || { note "build of $label left no $build/quorvantelis"; exit 1; }
}

# The current time in microseconds.
now() {
  if [[ -n "${EPOCHREALTIME:-}" ]]; then echo "${EPOCHREALTIME/./}"; else date +%s%6N; fi
}

# The folder each design's inputs are copied from: the bench folder's, or a
# copy with a larger numsim under --scale.
declare -A design_dir
for d in "${design_list[@]}"; do design_dir[$d]="$bench_dir/$d"; done

# run_once BINARY LABEL DESIGN CPULIST: runs BINARY in a fresh copy of DESIGN,
# under `taskset -c CPULIST` unless CPULIST is empty, with the --tree-args
# when it is the work tree's. Sets run_seconds, run_rss_kib and run_hash.
run_once() {
  local bin=$1 label=$2 design=$3 cpus=$4
  local args=()
  [[ "$bin" != "$tree_bin" ]] || args=("${tree_args[@]}")
  local work="$tmp_root/run" dir="$tmp_root/run/$design"
  rm -rf "$work"
  mkdir -p "$dir"
  cp "${design_dir[$design]}/quorvantelis.inp" "${design_dir[$design]}/quorvantelis_data.csv" "$dir/"
  local pin=()
  [[ -z "$cpus" ]] || pin=(taskset -c "$cpus")
  local t0 t1 rc=0
  t0=$(now)
  (cd "$dir" && exec "${pin[@]}" /usr/bin/time -f 'maxrss_kib %M' -o "$work/time.txt" \
     "$bin" "${args[@]}" >"$work/stdout" 2>"$work/stderr") || rc=$?
  t1=$(now)
  if ((rc != 0)); then
    note "FAILED: $label on design '$design'${cpus:+ (taskset -c $cpus)} exited with status $rc"
    note "binary: $bin"
    echo "---- stderr ----" >&2
    cat "$work/stderr" >&2
    echo "---- last lines of stdout ----" >&2
    tail -n 10 "$work/stdout" >&2
    if [[ -f "$dir/quorvantelis.out" ]]; then
      echo "---- last lines of quorvantelis.out ----" >&2
      tail -n 15 "$dir/quorvantelis.out" >&2
    fi
    if grep -v '^maxrss_kib' "$work/time.txt" >/dev/null 2>&1; then
      echo "---- /usr/bin/time ----" >&2
      grep -v '^maxrss_kib' "$work/time.txt" >&2
    fi
    exit 1
  fi
  run_seconds=$(awk -v us=$((10#$t1 - 10#$t0)) 'BEGIN { printf "%.6f", us / 1e6 }')
  run_rss_kib=$(awk '/^maxrss_kib/ { v = $2 } END { print v + 0 }' "$work/time.txt")
  local f outputs=()
  for f in quorvantelis.out quorvantelis_window_pvalues.csv; do
    [[ ! -f "$dir/$f" ]] || outputs+=("$dir/$f")
  done
  # The report's clock-time lines ("Run Started at: (HHMM:SS:hh) ...") differ from run to run.
  run_hash=$( ( ((${#outputs[@]} == 0)) || cat "${outputs[@]}") | { grep -v 'HHMM:SS:hh' || true; } |
    md5sum | cut -c1-32)
  rm -rf "$work"
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Largest (max - min) / median over the given samples, in percent.
spread() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.1f", (m > 0) ? 100 * (v[NR] - v[1]) / m : 0 }'
}

count_distinct() { printf '%s\n' "$@" | sort -u | wc -l; }

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# --------------------------------------------------------------- the builds

mkdir -p "$repo/build-bench"
tree_head=$(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo "?")
tree_dirty=$(git -C "$repo" --no-optional-locks status --porcelain 2>/dev/null | wc -l)
tree_label="work tree (HEAD $tree_head, $tree_dirty changed or new files)"
tree_bin="$repo/build-bench/worktree/quorvantelis"
build_tree "$repo" "$repo/build-bench/worktree" "the work tree"

if [[ -n "$rev" ]]; then
  rev_src="$repo/build-bench/rev-$rev_sha/src"
  if [[ ! -f "$rev_src/.complete" ]]; then
    rm -rf "$rev_src"
    mkdir -p "$rev_src"
    git -C "$repo" archive "$rev_sha" | tar -x -C "$rev_src"
    touch "$rev_src/.complete"
  fi
  rev_bin="$repo/build-bench/rev-$rev_sha/build/quorvantelis"
  build_tree "$rev_src" "$repo/build-bench/rev-$rev_sha/build" "revision $rev ($rev_short)"
fi

# scale_design DESIGN: a copy of DESIGN whose numsim (the fifth record) makes
# one thread of the work tree take at least 10 s, at most 99999 samples.
scale_design() {
  local design=$1 scaled="$tmp_root/scaled/$1" numsim target
  numsim=$(awk 'NR == 5 { print $1 }' "$bench_dir/$design/quorvantelis.inp")
  mkdir -p "$scaled"
  cp "$bench_dir/$design/quorvantelis_data.csv" "$scaled/"
  cp "$bench_dir/$design/quorvantelis.inp" "$scaled/"
  design_dir[$design]="$scaled"
  while :; do
    note "scaling $design: numsim $numsim on one thread"
    run_once "$tree_bin" "work tree" "$design" "$first_cpu"
    target=$(awk -v n="$numsim" -v s="$run_seconds" 'BEGIN {
      if (s >= 10) { print n; exit }
      t = int(n * 11 / s) + 1
      print (t > 99999) ? 99999 : t }')
    ((target != numsim)) || break
    numsim=$target
    awk -v n="$numsim" 'NR == 5 { sub(/^ *[0-9]+/, sprintf("%5d", n)) } { print }' \
      "$bench_dir/$design/quorvantelis.inp" >"$scaled/quorvantelis.inp"
    ((numsim < 99999)) || { note "scaling $design: numsim capped at 99999"; break; }
  done
  scaled_numsim[$design]=$numsim
}

declare -A scaled_numsim
if ((scale == 1)); then
  for d in "${design_list[@]}"; do scale_design "$d"; done
fi

cpu_model=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
echo "date:        $(date '+%Y-%m-%d %H:%M:%S %z')"
echo "host:        $(uname -n), ${cpu_model:-unknown CPU}"
echo "CPUs:        P = $P in the affinity mask ($mask_list); one-CPU runs use CPU $first_cpu"
echo "runs:        $runs per binary and row, wall-clock median; memory = median peak RSS"
if [[ -n "$rev" ]]; then
  echo "REV:         $rev = $rev_short"
fi
echo "work tree:   $tree_label"
((${#tree_args[@]} == 0)) || echo "tree args:   ${tree_args[*]}"
if ((scale == 1)); then
  echo "scaled:      $(for d in "${design_list[@]}"; do printf '%s numsim %s; ' "$d" "${scaled_numsim[$d]}"; done)"
fi
echo

# --------------------------------------------------------------- comparison

if [[ -z "$rev" ]]; then
  design=${design_list[0]}
  ns=()
  for ((n = 1; n < P; n *= 2)); do ns+=("$n"); done
  ns+=("$P")
  declare -A secs rss hashes
  for ((i = 1; i <= runs; i++)); do
    for n in "${ns[@]}"; do
      cpus=$(cpu_ranges "${mask_cpus[@]:0:n}")
      note "scaling $design: $n CPUs, run $i/$runs"
      run_once "$tree_bin" "work tree" "$design" "$cpus"
      secs[$n]+="$run_seconds "
      rss[$n]+="$run_rss_kib "
      hashes[$n]+="$run_hash "
    done
  done
  # shellcheck disable=SC2086
  base=$(median ${secs[1]})
  # shellcheck disable=SC2206
  base_hashes=(${hashes[1]})
  echo "scaling of the work tree on design '$design' (P = $P)"
  printf '%5s  %-14s  %10s  %7s  %9s  %10s  %11s  %s\n' \
    "N" "CPUs" "median s" "spread" "speed-up" "efficiency" "max RSS MiB" "output"
  for n in "${ns[@]}"; do
    cpus=$(cpu_ranges "${mask_cpus[@]:0:n}")
    # shellcheck disable=SC2086
    {
      m=$(median ${secs[$n]})
      sp=$(spread ${secs[$n]})
      r=$(median ${rss[$n]})
      if (($(count_distinct ${hashes[$n]} "${base_hashes[0]}") == 1)); then out="same as N=1"; else out="DIFFERS"; fi
    }
    awk -v n="$n" -v c="$cpus" -v m="$m" -v b="$base" -v sp="$sp" -v r="$(mib "$r")" -v o="$out" 'BEGIN {
      s = (m > 0) ? b / m : 0
      printf "%5d  %-14s  %10.3f  %6s%%  %9.2f  %10.2f  %11s  %s\n", n, c, m, sp, s, s / n, r, o }'
  done
  exit 0
fi

rows=()
for design in "${design_list[@]}"; do
  for mode in one all; do
    if [[ $mode == one ]]; then cpus=$first_cpu; mode_label="1 thread"; else cpus=""; mode_label="all ($P)"; fi
    rev_secs=(); tree_secs=(); rev_rss=(); tree_rss=(); rev_hashes=(); tree_hashes=()
    for ((i = 1; i <= runs; i++)); do
      note "$design, $mode_label: run $i/$runs of $rev_short"
      run_once "$rev_bin" "revision $rev_short" "$design" "$cpus"
      rev_secs+=("$run_seconds"); rev_rss+=("$run_rss_kib"); rev_hashes+=("$run_hash")
      note "$design, $mode_label: run $i/$runs of the work tree"
      run_once "$tree_bin" "work tree" "$design" "$cpus"
      tree_secs+=("$run_seconds"); tree_rss+=("$run_rss_kib"); tree_hashes+=("$run_hash")
    done
    rm=$(median "${rev_secs[@]}")
    tm=$(median "${tree_secs[@]}")
    sp=$(printf '%s\n%s\n' "$(spread "${rev_secs[@]}")" "$(spread "${tree_secs[@]}")" | sort -g | tail -n 1)
    if (($(count_distinct "${rev_hashes[@]}") > 1 || $(count_distinct "${tree_hashes[@]}") > 1)); then
      out="VARIES between runs"
    elif [[ "${rev_hashes[0]}" == "${tree_hashes[0]}" ]]; then
      out="same"
    else
      out="DIFFERS"
    fi
    rows+=("$(awk -v d="$design" -v mo="$mode_label" -v a="$rm" -v b="$tm" -v sp="$sp" \
      -v ra="$(mib "$(median "${rev_rss[@]}")")" -v rb="$(mib "$(median "${tree_rss[@]}")")" -v o="$out" 'BEGIN {
      printf "%-8s  %-9s  %10.3f  %10.3f  %8.3f  %6s%%  %9s  %9s  %s", d, mo, a, b, (b > 0) ? a / b : 0, sp, ra, rb, o }')")
    note "${rows[-1]}"
  done
done

printf '%-8s  %-9s  %10s  %10s  %8s  %7s  %9s  %9s  %s\n' \
  "design" "mode" "REV s" "tree s" "speed-up" "spread" "REV MiB" "tree MiB" "output"
printf '%s\n' "${rows[@]}"
echo
echo "s: median wall seconds; speed-up: REV / work tree; spread: largest (max - min) / median"
echo "of the two binaries' runs; MiB: median peak RSS; output: whether the report (clock times"
echo "left out) and window file of every run of the row were identical."
