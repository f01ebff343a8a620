#!/usr/bin/env bash
# End-to-end: the real program in a real X server, driven with xdotool.
# usage: run_e2e.sh ZANDOR XCLOSE
set -euo pipefail
if [ -z "${E2E_INNER:-}" ]; then
  # -noreset keeps root-window properties between the runs of the program.
  exec env E2E_INNER=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash "$0" "$@"
fi
ZANDOR=$1 XCLOSE=$2
source "$(dirname "$0")/lib.sh"
echo "screenshots in $E2E_OUT"

# Client rectangles (left top width height), from the form.
BTN_START="514 299 56 25"; BTN_STOP="576 298 56 25"; BTN_RESUME="527 330 56 25"
CHART="0 0 545 299"
DATA_AREA="51 21 443 237"      # inside the chart's frame
MARKER_ROWS="50 100 445 100"   # a band of the data area, across its whole width
# The range slider stands at (40, 9) on the panel at (0, 299); its ruler at
# (13, 9)-(455, 20) holds 1..1000 on 442 pixels; the max thumb is 10 x 22.
RNG_LEFT=40; RNG_TOP=308

echo "-- command line with a display: no window for --version or a bad option"
out=$("$ZANDOR" --version) || fail "--version exited with $?"
[ "$out" = "Zandor 1.0.0.0" ] || fail "--version printed: $out"
code=0; err=$("$ZANDOR" -reverse 2>&1 >/dev/null) || code=$?
[ "$code" -eq 2 ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "-reverse: exit $code, stderr: $err"
if xdotool search --name '^Zandor' >/dev/null; then fail "a window was left open"; fi

start_app
DATA_CROP="443x237+$((WX + 51))+$((WY + MENU_H + 21))"   # the data area as a screen rectangle

# The chart moves: a screenshot differs from the one named in $1.
chart_moves_since() { screenshot "$1-next"; [ "$(pixels_changed "$1" "$1-next" "$DATA_CROP")" -gt 0 ]; }
# The chart stands still: two screenshots in a row are equal.
chart_still() {
  screenshot still-next
  [ "$(pixels_changed still still-next "$DATA_CROP")" -eq 0 ] && return 0
  mv "$E2E_OUT/still-next.png" "$E2E_OUT/still.png"
  return 1
}

echo "-- the window carries the application icon"
icons=$(xprop -id "$WID" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
echo "_NET_WM_ICON: $icons"
[[ "$icons" == *"Icon (16 x 16)"*"Icon (48 x 48)"* ]] || fail "no _NET_WM_ICON with 16 and 48 pixel icons"
[ "$(xprop -id "$WID" WM_CLASS)" = 'WM_CLASS(STRING) = "Zandor", "Zandor"' ] || fail "WM_CLASS is not the desktop entry's StartupWMClass"

echo "-- run: traces and markers"
click_control $BTN_START
traces_drawn() {
  screenshot running
  blue=$(count_colour running 0000FF $DATA_AREA)
  red=$(count_colour running FF0000 $DATA_AREA)
  teal=$(count_colour running 008080 $CHART)
  [ "$blue" -gt 50 ] && [ "$red" -gt 50 ] && [ "$teal" -gt 100 ]
}
# At least 50 pixels of each trace in the data area, and the markers.
wait_until 15 traces_drawn || fail "no traces or no markers: blue $blue, red $red, teal $teal"
echo "blue $blue, red $red, teal $teal"

echo "-- stimulus window: drag the max thumb, step the min thumb"
# Grab the max thumb's middle and drag it left by half the ruler: 1000 -> 501.
x=$((RNG_LEFT + 460)); y=$((RNG_TOP + 13))
xdotool mousemove --sync $((WX + x)) $((WY + MENU_H + y)) mousedown 1
for step in 40 80 120 160 200 221; do
  xdotool mousemove --sync $((WX + x - step)) $((WY + MENU_H + y))
done
xdotool mouseup 1
# The press gave the range slider the focus: Right ten times, Left once -> 10.
xdotool windowfocus --sync "$WID" 2>/dev/null || true
for i in $(seq 10); do xdotool key Right; done
xdotool key Left
# The running timer repaints the markers: they have settled when two
# screenshots in a row show both moved (from columns 50 and 494) and equal.
markers=
markers_settled() {
  local now
  screenshot markers
  now=$(columns_with_colour markers 008080 $MARKER_ROWS | tr '\n' ' ')
  set -- $now
  [ $# -eq 2 ] && [ "$1" -gt 50 ] && [ "$2" -lt 494 ] && [ "$now" = "$markers" ] && return 0
  markers=$now
  return 1
}
wait_until 10 markers_settled || fail "the markers did not settle where the drag and the keys put them: $markers"
echo "marker columns: $markers"

echo "-- About box while the simulation runs"
open_about
screenshot about
wait_until 10 chart_moves_since about || fail "the simulation stopped while the About box was open"
eval "$(xdotool getwindowgeometry --shell "$AID")"
xdotool mousemove --sync $((X + 134)) $((Y + 285)) click 1   # OK
about_hidden() { ! xdotool search --onlyvisible --name '^About box:' >/dev/null; }
wait_until 5 about_hidden || fail "OK did not hide the About box"

echo "-- Stop, Resume, close: the program ends with 0"
click_control $BTN_STOP
screenshot still
wait_until 10 chart_still || fail "the chart still moves after Stop"
click_control $BTN_RESUME
screenshot resumed
wait_until 10 chart_moves_since resumed || fail "the chart does not move after Resume"
close_window "$WID"
expect_exit_0
ticks=$(sed -n 's/^ticks: //p' "$E2E_OUT/stderr.txt")
echo "ticks: $ticks"
[ "$ticks" -gt 100 ] || fail "only $ticks ticks"
# The markers stand where the data area (columns 50 to 494 for 0 to 1000 ms)
# puts the window's edges; the drag and the keys moved both edges.
read -r lo hi < <(sed -n 's/^stimulus window: //p' "$E2E_OUT/stderr.txt")
echo "stimulus window: $lo $hi (about 10 and 501 expected)"
[ "$lo" -gt 1 ] && [ "$lo" -lt 30 ] && [ "$hi" -gt 450 ] && [ "$hi" -lt 550 ] || fail "the drag and the keys did not move the window"
expected=$(awk -v lo="$lo" -v hi="$hi" 'BEGIN { printf "%d %d ", int(50 + lo * 0.444 + 0.5), int(50 + hi * 0.444 + 0.5) }')
near() { [ $(( $1 - $2 )) -le 1 ] && [ $(( $2 - $1 )) -le 1 ]; }
set -- $markers; count=$#; m1=${1:-0} m2=${2:-0}; set -- $expected
[ "$count" -eq 2 ] && near "$m1" "$1" && near "$m2" "$2" || fail "markers at $markers, expected $expected"
grep -qx "about: FileVersion: 1.0.0.0" "$E2E_OUT/stderr.txt" || fail "the About box did not list FileVersion: 1.0.0.0"

echo "-- a dense screen (Xft.dpi 192): the window keeps its pixel size"
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
start_app   # checks the width
[ "$MENU_H" -gt 0 ] && [ "$MENU_H" -lt 40 ] || fail "window height $((MENU_H + CLIENT_H)) at 192 dpi"
close_window "$WID"
expect_exit_0
echo "PASS"
