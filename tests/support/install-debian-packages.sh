#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing,
# one installation at a time however many tests ask at once (a lock file
# shared with the Python checks), refreshing the package lists when the first
# attempt fails. Exits 77, the tests' "skipped", where there is no apt-get or
# no root to run it.
#
#   install-debian-packages.sh PACKAGE...
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if ! command -v apt-get >/dev/null || [ "$(id -u)" -ne 0 ]; then
  echo "needs ${missing[*]}, and there is no apt-get run as root to install them"
  exit 77
fi
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -q -o DPkg::Lock::Timeout=600)
exec 9>"${TMPDIR:-/tmp}/quorvantelis-apt.lock"
flock 9
"${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
  { "${apt[@]}" update >/dev/null && "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null; }
