#!/usr/bin/env bash
# Installs the compiler, CMake, GoogleTest and Google Benchmark, pybind11 for
# Debian's python3 (the Python module), and librsvg
# with cairo and the DejaVu fonts, which quorvantelis-plot renders PNG and
# PDF with, from Debian's packages when any is missing.
# With --mpi, also Open MPI, which quorvantelis-mpi is built with and runs
# on; with --fuzz, clang and its runtime libraries with libFuzzer, which
# only the fuzz targets need; with --format, clang-format 14, whose layout
# the sources keep. Where there is no dpkg (not a Debian system)
# nothing is installed: the tools must be there already, and CMake says so
# when one is missing.
set -euo pipefail
packages=(g++ cmake make libgtest-dev libbenchmark-dev librsvg2-dev fonts-dejavu-core pybind11-dev
  python3-pybind11)
tools=(c++ cmake make)
for option in "$@"; do
  case $option in
    --mpi)
      packages+=(libopenmpi-dev openmpi-bin)
      tools+=(mpicxx mpirun)
      ;;
    --fuzz)
      packages+=(clang libclang-rt-14-dev)
      tools+=(clang++)
      ;;
    --format)
      packages+=(clang-format-14)
      tools+=(clang-format-14)
      ;;
    *)
      echo "install-build-tools: unknown option $option (--mpi, --fuzz, --format)" >&2
      exit 2
      ;;
  esac
done
if ! command -v dpkg >/dev/null 2>&1; then
  for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "install-build-tools: no $tool, and no dpkg to install it with" >&2; exit 1; }
  done
  exit 0
fi
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
