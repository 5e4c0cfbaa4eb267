#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the C++ units of src/ that a change
# touches, and fails on any finding.
#
#   tools/tidy.sh [--all | --base REV]
#
# The change is everything since REV, the working tree included. Without --base, REV is
# where HEAD left main (origin/main when there is no local main); on main itself, the
# last commit. A changed header brings its own .cpp, or else the units that include it.
# With --all, or when no base commit can be found (a shallow clone), every unit is
# checked. Needs build/release/compile_commands.json (`make build`); JOBS sets the
# number of parallel runs (2 by default).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
db=build/release
jobs=${JOBS:-2}
[ -f "$db/compile_commands.json" ] || { echo "tidy: no $db/compile_commands.json; run make build" >&2; exit 2; }
command -v clang-tidy >/dev/null || { echo "tidy: clang-tidy is not installed (tools/deps/lint.txt)" >&2; exit 2; }

base=""
case "${1:-}" in
  --all) base="" ;;
  --base) base=$(git rev-parse --verify "$2^{commit}") ;;
  "")
    for ref in main origin/main; do
      if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
        base=$(git merge-base HEAD "$ref" || true)
        break
      fi
    done
    if [ -n "$base" ] && [ "$base" = "$(git rev-parse HEAD)" ]; then
      base=$(git rev-parse -q --verify HEAD~1 || true)
    fi
    [ -n "$base" ] || echo "tidy: no base commit to compare with; checking every unit"
    ;;
  *) echo "usage: tools/tidy.sh [--all | --base REV]" >&2; exit 2 ;;
esac

if [ -z "$base" ]; then
  mapfile -t units < <(git ls-files 'src/*.cpp')
else
  units=()
  while read -r f; do
    [ -f "$f" ] || continue
    case "$f" in
      *.cpp) units+=("$f") ;;
      *.h)
        if [ -f "${f%.h}.cpp" ]; then
          units+=("${f%.h}.cpp")
        else
          mapfile -t -O "${#units[@]}" units < <(git grep -l -F "#include \"${f#src/}\"" -- 'src/*.cpp')
        fi
        ;;
    esac
  done < <(git diff --name-only "$base" -- 'src/*.cpp' 'src/*.h')
fi
mapfile -t units < <(printf '%s\n' "${units[@]}" | sed '/^$/d' | sort -u)
if [ ${#units[@]} -eq 0 ]; then
  echo "tidy: no C++ unit of src/ changed since ${base:0:12}"
  exit 0
fi
echo "tidy: ${#units[@]} unit(s)${base:+ changed since ${base:0:12}}"
# clang prints a count of the (filtered out) warnings of every unit: only findings show.
set +e
printf '%s\n' "${units[@]}" | xargs -P "$jobs" -n 1 clang-tidy -p "$db" --quiet 2>&1 |
  grep -v -E '^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$'
status=${PIPESTATUS[1]}
set -e
if [ "$status" -ne 0 ]; then
  echo "tidy: findings above (the checks are listed in .clang-tidy)" >&2
  exit 1
fi
echo "tidy: no findings"
