#!/usr/bin/env bash
# Without a display the program stops at once with a message that says how to
# run it, and exit code 1, rather than Qt's abort.
# usage: no_display.sh ZANDOR
set -uo pipefail
ZANDOR=$1
status=0

# case: environment for the program | what the message must say
while IFS='|' read -r name setting expected; do
  out=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY $setting timeout 10 "$ZANDOR" 2>&1)
  code=$?
  if [ "$code" -ne 1 ] || [[ "$out" != *"$expected"* ]] || [[ "$out" != *"xvfb-run"* ]]; then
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
CASES
exit $status
