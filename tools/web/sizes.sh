#!/usr/bin/env bash
# Prints each file of the finished page with its size and gzipped size, and the totals:
# the gzipped total is what a phone downloads from a server that compresses.
#
#   tools/web/sizes.sh DIST
set -eu
cd "$1"
total=0
gztotal=0
printf '%-16s %10s %10s\n' file bytes gzipped
for f in $(ls | LC_ALL=C sort); do
  [ -f "$f" ] || continue
  n=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total=$((total + n))
  gztotal=$((gztotal + gz))
  printf '%-16s %10d %10d\n' "$f" "$n" "$gz"
done
awk -v t="$total" -v g="$gztotal" 'BEGIN { printf "%-16s %10d %10d  (%.2f MB gzipped)\n", "total", t, g, g / 1e6 }'
