#!/usr/bin/env bash
# Runs each libFuzzer target of build/fuzz for SECONDS seconds, from its seed corpus in
# fuzz/corpus/<target> (what it finds new is kept in build/fuzz/corpus/<target>), with its
# dictionary fuzz/<target>.dict. One line per target; exit 1 when any of them crashed.
#
#   tools/run-fuzz.sh SECONDS TARGET...
set -u
seconds=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
status=0
for t in "$@"; do
  work=$build/corpus/$t
  mkdir -p "$work"
  log=$build/fuzz-$t.log
  # A crash writes its input to build/fuzz/crash-<target>-<hash>.
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/$t.dict" -artifact_prefix="$build/crash-$t-" -print_final_stats=1 \
    "$work" "$root/fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "fuzz $t: ${seconds} s, ${runs:-?} inputs, no crash (corpus $(ls "$work" | wc -l) files)"
  else
    status=1
    echo "fuzz $t: FAILED (exit $rc) after ${runs:-?} inputs; the log is $log:"
    grep -E "^==[0-9]+==|SUMMARY|Test unit written|^#[0-9]+ *(DONE|NEW)" "$log" | tail -8
  fi
done
exit $status
