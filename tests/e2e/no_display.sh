#!/usr/bin/env bash
# Every start-up ends in the window or in the program's own one-line message
# and exit code 1, never in Qt's abort. The command line is read before that:
# --help and --version work without a display, a bad argument is refused.
# usage: no_display.sh ZANDOR
set -uo pipefail
ZANDOR=$1
status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Without a display the program stops at once with a message that says how to
# run it.
# case: environment for the program | what the message must say
while IFS='|' read -r name setting expected; do
  out=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY -u XDG_SESSION_TYPE $setting timeout 10 "$ZANDOR" 2>&1 </dev/null)
  code=$?
  if [ "$code" -ne 1 ] || [[ "$out" != *"$expected"* ]] || [[ "$out" != *"xvfb-run -a -s \"-screen 0 1920x1080x24\" $(realpath "$ZANDOR")" ]] || [ "$(wc -l <<<"$out")" -ne 1 ]; then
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
  # The program's own exit code, not xvfb-run's: on a loaded machine its
  # clean-up now and then fails after the program has ended ("problem while
  # cleaning up temporary directory", exit 5).
  out=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE \
    xvfb-run -a -s "-screen 0 $screen" bash -c 'env "$@"; echo "exit code $?"' _ $setting timeout 4 "$ZANDOR" \
    2>&1 </dev/null)
  code=$(sed -n 's/^exit code //p' <<<"$out")
  code=${code:--1} # xvfb-run did not run it
  out=$(grep -v -e '^QStandardPaths:' -e '^exit code ' -e '^xvfb-run: error: problem while cleaning up' <<<"$out")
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

# case: arguments | exit code | stdout, exactly | stderr, exactly
while IFS='|' read -r name args expected_code expected_out expected_err; do
  out=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY timeout 10 "$ZANDOR" $args 2>"$tmp/err")
  code=$?
  err=$(cat "$tmp/err")
  if [ "$code" -ne "$expected_code" ] || [[ "$out" != $expected_out ]] || [[ "$err" != $expected_err ]]; then
    echo "FAIL $name: exit $code, stdout: $out, stderr: $err"
    status=1
  else
    echo "ok   $name"
  fi
done <<'CASES'
help|--help|0|usage: Zandor *--version*|
help, short|-h|0|usage: Zandor *|
version|--version|0|Zandor 1.0.0.0|
version, short, with a display named|-display :987 -v|0|Zandor 1.0.0.0|
bad option|--bogus|2||Zandor: unknown option '--bogus' (see Zandor --help)
Qt's -reverse is refused|-reverse|2||Zandor: unknown option '-reverse' (see Zandor --help)
Qt's -style is refused|-style fusion|2||Zandor: unknown option '-style' (see Zandor --help)
bad option after --version|--version -reverse|2||Zandor: unknown option '-reverse' (see Zandor --help)
a file name|notes.txt|2||Zandor: unexpected argument 'notes.txt' (see Zandor --help)
-display is honoured|-display :987|1||Zandor: cannot open the display ':987'.*
CASES

# -platform is honoured: on the offscreen platform the program runs without a
# display until stopped.
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY timeout 3 "$ZANDOR" -platform offscreen >/dev/null 2>&1
code=$?
if [ "$code" -ne 124 ]; then echo "FAIL -platform offscreen: exit $code, expected to run until stopped"; status=1
else echo "ok   -platform offscreen runs"; fi
exit $status
