#!/usr/bin/env bash
# With no session bus set, Qt autolaunches one for the X display (dbus-launch,
# from dbus-x11), and the program lets it: Qt's accessibility reaches a screen
# reader only over the session bus, and a screen reader started on the same
# display, before the program or after it, joins that same bus. What the
# program must not cost is a bus per start, or one that outlives the display:
# two starts share one dbus-daemon, and it ends with the X server.
# usage: session_bus.sh ZANDOR XCLOSE ZANDOR_FORM
set -euo pipefail
if [ -z "${E2E_INNER:-}" ]; then
  if ! command -v dbus-launch >/dev/null; then
    echo "skipped: dbus-launch (dbus-x11) is not installed, so Qt cannot autolaunch a bus here"
    exit 77
  fi
  verdict=$(mktemp)
  trap 'rm -f "$verdict"' EXIT
  # No bus address and no runtime folder: libdbus finds no bus but by autolaunch.
  env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR E2E_INNER=1 E2E_VERDICT="$verdict" \
    timeout -k 5 60 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@" || true
  read -r result bus <"$verdict" || true
  [ "${result:-}" = pass ] || exit 1
  gone() { [ ! -e "/proc/$bus" ] || grep -q '^State:[[:space:]]*Z' "/proc/$bus/status" 2>/dev/null; }
  for _ in $(seq 100); do
    if gone; then
      echo "ok: the bus ($bus) ended with the X server"
      exit 0
    fi
    sleep 0.1
  done
  echo "FAIL: the bus ($bus) outlived its X server by 10 s"
  kill "$bus" 2>/dev/null || true
  exit 1
fi
ZANDOR=$1 XCLOSE=$2 ZANDOR_FORM=$3
source "$(dirname "$0")/lib.sh"

# The dbus-daemons started for this display: they inherit its DISPLAY from the
# program.
buses() {
  local pid
  for pid in $(pgrep -x dbus-daemon || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$pid"
  done
  return 0
}
start_and_close() {
  start_app
  close_window "$WID"
  expect_exit_0
}

# A bus of an earlier server under the same display number is on its way out.
no_bus() { [ -z "$(buses)" ]; }
wait_until 10 no_bus || fail "a bus ran on $DISPLAY before the program did: $(buses)"
start_and_close
first=$(buses)
[ "$(wc -w <<<"$first")" -eq 1 ] || fail "expected one bus for $DISPLAY after the first start, found: '$first'"
start_and_close
second=$(buses)
[ "$second" = "$first" ] || fail "the second start did not reuse the bus $first: '$second'"
echo "ok: one bus ($first) for two starts"
echo "pass $first" >"$E2E_VERDICT"
