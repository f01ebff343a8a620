#!/usr/bin/env bash
# Every start-up ends in the window or in the program's own one-line message
# and exit code 1, never in Qt's abort.
# usage: no_display.sh ZANDOR
set -uo pipefail
ZANDOR=$1
status=0

# Without a display the program stops at once with a message that says how to
# run it.
# case: environment for the program | what the message must say
while IFS='|' read -r name setting expected; do
  out=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY -u XDG_SESSION_TYPE $setting timeout 10 "$ZANDOR" 2>&1 </dev/null)
  code=$?
  if [ "$code" -ne 1 ] || [[ "$out" != *"$expected"* ]] || [[ "$out" != *"xvfb-run"* ]] || [ "$(wc -l <<<"$out")" -ne 1 ]; then
    echo "FAIL $name: exit $code, output: $out"
    status=1
  else
    echo "ok   $name"
  fi
done <<'CASES'
no DISPLAY||DISPLAY is not set
DISPLAY of no server|DISPLAY=:987|cannot open the display ':987'
empty DISPLAY|DISPLAY=|DISPLAY is not set
xcb asked for|QT_QPA_PLATFORM=xcb|DISPLAY is not set
xcb in capitals|QT_QPA_PLATFORM=XCB|DISPLAY is not set
stale WAYLAND_DISPLAY|WAYLAND_DISPLAY=stale|DISPLAY is not set
Wayland session without a compositor|XDG_SESSION_TYPE=wayland|DISPLAY is not set
a list of platforms|QT_QPA_PLATFORM=wayland;xcb|DISPLAY is not set
an unknown platform|QT_QPA_PLATFORM=nosuch|'nosuch'
CASES

# On a real X server: a screen Qt cannot paint on is refused with one line;
# elsewhere the window runs until the timeout ends it (exit 124), unwarned.
# case: Xvfb screen | environment for the program | the message, or "window"
while IFS='|' read -r name screen setting expected; do
  out=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE \
    xvfb-run -a -s "-screen 0 $screen" env $setting timeout 4 "$ZANDOR" 2>&1 </dev/null)
  code=$?
  out=$(grep -v '^QStandardPaths:' <<<"$out")
  if [ "$expected" = window ]; then
    ok=$([ "$code" -eq 124 ] && ! grep -q -i 'painter' <<<"$out" && echo y)
  else
    ok=$([ "$code" -eq 1 ] && [[ "$out" == *"$expected"* ]] && [ "$(wc -l <<<"$out")" -eq 1 ] && echo y)
  fi
  if [ -n "$ok" ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: exit $code, output: $out"
    status=1
  fi
done <<'CASES'
8-bit palette screen|640x480x8||has 8-bit colour
16-bit screen|1024x768x16||window
xcb in capitals|1024x768x24|QT_QPA_PLATFORM=XCB|window
wayland first in a list|1024x768x24|QT_QPA_PLATFORM=wayland;xcb|window
stale WAYLAND_DISPLAY beside X|1024x768x24|WAYLAND_DISPLAY=stale|window
CASES
exit $status
