#!/usr/bin/env bash
# End-to-end: the real program in a real X server, driven with xdotool.
# usage: run_e2e.sh ZANDOR XCLOSE
set -euo pipefail
if [ -z "${E2E_INNER:-}" ]; then
  exec env E2E_INNER=1 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
ZANDOR=$1 XCLOSE=$2
source "$(dirname "$0")/lib.sh"
echo "screenshots in $E2E_OUT"

# Client rectangles of the form (left top width height).
BTN_START="514 299 56 25"; BTN_STOP="576 298 56 25"; BTN_RESUME="527 330 56 25"
DATA_AREA="51 21 444 237"   # inside the chart's frame
CHART="0 0 545 299"

start_app

# 1. Start, let it run, and look for the traces and the markers.
click_control $BTN_START
sleep 1.5
screenshot running
blue=$(count_colour running 0000FF $DATA_AREA)
red=$(count_colour running FF0000 $DATA_AREA)
teal=$(count_colour running 008080 $CHART)
echo "blue $blue, red $red, teal $teal"
[ "$blue" -gt 50 ] || fail "no potential trace in the data area"
[ "$red" -gt 50 ] || fail "no current trace in the data area"
[ "$teal" -gt 100 ] || fail "no markers"

# 2. Stop, Resume, then close: the program ends with 0.
click_control $BTN_STOP
click_control $BTN_RESUME
sleep 0.3
close_window "$WID"
expect_exit_0
ticks=$(sed -n 's/^ticks: //p' "$E2E_OUT/stderr.txt")
echo "ticks: $ticks"
[ "$ticks" -gt 100 ] || fail "only $ticks ticks"
echo "PASS"
