#!/usr/bin/env bash
# Runs the sanitizer build's tests as a fresh machine sees them: a display (its own Xvfb) but
# no session bus, and no dbus-launch to start one, even where the machine has both.
#
#   tools/test-no-session-bus.sh [CTEST ARGS...]     (after `make build-asan`)
#
# Exits 77 where no mount namespace can be made (a locked-down container). `make test` runs the
# tests that open a window this way; run it with no arguments for the whole suite.
#
# The bus is hidden in a private mount namespace: dbus-launch is covered by a bind mount of
# `false`, and the bus address is dropped from the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d build/asan ] || { echo "no build/asan: run make build-asan first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed (tools/deps/core.txt)" >&2; exit 2; }
ns=(unshare -m)
[ "$(id -u)" -eq 0 ] || ns=(unshare -rm)  # a user namespace lets a normal user mount
if ! "${ns[@]}" true 2>/dev/null; then
  echo "skipped: this machine allows no private mount namespace (${ns[*]})" >&2
  exit 77
fi
exec "${ns[@]}" bash -euo pipefail -c '
  for f in /usr/bin/dbus-launch /bin/dbus-launch; do
    [ -e "$f" ] && mount --bind /bin/false "$f"
  done
  unset DBUS_SESSION_BUS_ADDRESS
  if dbus-launch --version >/dev/null 2>&1; then echo "dbus-launch is still reachable" >&2; exit 1; fi
  fd=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp 3>"$fd" >/dev/null 2>&1 &
  xvfb=$!
  trap "kill $xvfb 2>/dev/null; rm -f $fd" EXIT
  for _ in $(seq 50); do [ -s "$fd" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n1 "$fd")
  echo "display $DISPLAY, no session bus, no dbus-launch"
  ctest --preset asan "$@"
' bash "$@"
