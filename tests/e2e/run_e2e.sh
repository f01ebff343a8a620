#!/usr/bin/env bash
# End-to-end: the real program in a real X server, driven with xdotool.
# usage: run_e2e.sh ZANDOR XCLOSE ZANDOR_FORM
set -euo pipefail
if [ -z "${E2E_INNER:-}" ]; then
  # -noreset keeps root-window properties between the runs of the program.
  exec env E2E_INNER=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash "$0" "$@"
fi
ZANDOR=$1 XCLOSE=$2 ZANDOR_FORM=$3
source "$(dirname "$0")/lib.sh"
echo "screenshots in $E2E_OUT"

# The window's client rectangles (BTN_START, CHART, DATA_AREA, RNG_LEFT, ...)
# come from the form, read by lib.sh.
MARKER_ROWS="50 100 445 100"   # a band of the data area, across its whole width
# The range slider's ruler at (13, 9)-(455, 20) of it holds 1..1000 on 442
# pixels; the max thumb is 10 x 22.

start_app

echo "-- run: traces and markers"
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
sleep 0.3   # the running timer repaints the chart
screenshot markers
markers=$(columns_with_colour markers 008080 $MARKER_ROWS | tr '\n' ' ')
echo "marker columns: $markers"

echo "-- About box while the simulation runs"
# The menu bar reads File, Options, Help: find the third word by its dark columns.
screenshot menu
help_x=$(convert "$E2E_OUT/menu.png" -crop "200x$((MENU_H))+$WX+$WY" +repage -threshold 50% -negate \
  -scale "200x1!" txt:- | awk -F'[,: ]+' 'NR > 1 && $0 !~ /#000000/ { print $1 }' \
  | awk 'NR == 1 || $1 > last + 6 { words++ } { last = $1; if (words == 3) { s += $1; n++ } } END { print int(s / n) }')
# A slow machine may open the menu after the keys arrive: try a few times.
AID=
for attempt in 1 2 3; do
  xdotool mousemove --sync $((WX + help_x)) $((WY + MENU_H / 2)) click 1
  sleep 0.5
  xdotool key Down Return
  AID=$(timeout 5 xdotool search --sync --onlyvisible --name '^About box:' | head -n 1) && break
  xdotool key Escape Escape
done
[ -n "$AID" ] || fail "the About box did not appear"
screenshot about1
sleep 0.5
screenshot about2
for shot in about1 about2; do
  convert "$E2E_OUT/$shot.png" -crop "443x237+$((WX + 51))+$((WY + MENU_H + 21))" +repage "$E2E_OUT/$shot-chart.png"
done
changed=$(compare -metric AE "$E2E_OUT/about1-chart.png" "$E2E_OUT/about2-chart.png" null: 2>&1 || true)
echo "chart pixels changed behind the About box: $changed"
[ "${changed%%.*}" -gt 0 ] || fail "the simulation stopped while the About box was open"
eval "$(xdotool getwindowgeometry --shell "$AID")"
xdotool mousemove --sync $((X + 134)) $((Y + 285)) click 1   # OK
sleep 0.3
if xdotool search --onlyvisible --name '^About box:' >/dev/null; then fail "OK did not hide the About box"; fi

echo "-- Stop, Resume, close: the program ends with 0"
click_control $BTN_STOP
click_control $BTN_RESUME
sleep 0.3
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
