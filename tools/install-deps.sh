#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing gemtap need,
# only when one of them is missing. Uses sudo when not root.
#
#   tools/install-deps.sh [GROUP...]
#
# Each group is a list in tools/deps/GROUP.txt (one or more package names a line, '#' starts
# a comment). With no group named, every list is installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then
  for f in "$here"/deps/*.txt; do groups+=("$(basename "$f" .txt)"); done
fi
pkgs=()
for g in "${groups[@]}"; do
  list="$here/deps/$g.txt"
  [ -f "$list" ] || { echo "install-deps: no package list $list" >&2; exit 2; }
  while read -r line; do
    line=${line%%#*}
    for p in $line; do pkgs+=("$p"); done
  done <"$list"
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Wait for another apt run (a second checkout installing its own list) rather than fail on its lock.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
