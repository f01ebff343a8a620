#!/usr/bin/env bash
# The report ZANDOR_TEST_REPORT asks for is read by scripts: its numbers are
# written as in the C locale whatever the user's, here German with its
# decimal comma, and it lists no About box that was never opened.
# usage: exit_report.sh ZANDOR XCLOSE ZANDOR_FORM
set -euo pipefail
if [ -z "${E2E_INNER:-}" ]; then
  locales=$(mktemp -d)
  trap 'rm -rf "$locales"' EXIT
  if ! localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" 2>/dev/null; then
    echo "skipped: no locale sources to build de_DE.UTF-8 from (Debian package locales)"
    exit 77
  fi
  german=(env LOCPATH="$locales" LC_ALL=de_DE.UTF-8)
  [ "$("${german[@]}" locale decimal_point)" = "," ] || { echo "FAIL: the German locale has no decimal comma here"; exit 1; }
  "${german[@]}" E2E_INNER=1 timeout -k 5 60 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
  exit
fi
ZANDOR=$1 XCLOSE=$2 ZANDOR_FORM=$3
source "$(dirname "$0")/lib.sh"

start_app
click_control $BTN_START
sleep 0.5
close_window "$WID"
expect_exit_0
report=$(grep -E '^(ticks|running seconds|stimulus window): ' "$E2E_OUT/stderr.txt") || true
echo "$report"
grep -qE '^ticks: [0-9]+$' <<<"$report" || fail "no tick count in the report"
grep -qE '^running seconds: [0-9]+\.[0-9]{3}$' <<<"$report" || fail "the running seconds are not written as in the C locale"
grep -qx 'stimulus window: 1 1000' <<<"$report" || fail "no stimulus window in the report"
! grep -q '^about: ' "$E2E_OUT/stderr.txt" || fail "the report lists an About box that was never opened"
echo "PASS"
