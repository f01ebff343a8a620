#!/usr/bin/env bash
# Built without Qt, zandor-sweep has no picture helper: each kind of picture
# request fails with one line naming it, exit 1, and nothing written; a bad
# command line is still exit 2.
# usage: no_helper.sh ZANDOR_SWEEP
set -uo pipefail
SWEEP=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
[ ! -e "$(dirname "$SWEEP")/zandor-sweep-plot" ] || fail "a zandor-sweep-plot lies beside $SWEEP"

expect() {
  local code=$1; shift
  "$SWEEP" "$@" >out 2>err
  local got=$?
  [ "$got" -eq "$code" ] || fail "$*: exit $got, not $code"
  [ ! -s out ] || fail "$*: wrote to standard output"
  [ "$(wc -l <err)" -eq 1 ] || fail "$*: not one line on standard error: $(cat err)"
  [ -z "$(ls -A | grep -vx 'out\|err')" ] || fail "$*: left $(ls)"
}
for run in "--atlas a.svg" "--spikes --plot b.png" "--fi 0:100:50 --plot c.pdf" "--feature B --phase d.svg" \
           "--grid a=0.01:0.02:0.01 --grid d=2:4:2 --plot e.png"; do
  # shellcheck disable=SC2086
  expect 1 $run
  grep -q '^zandor-sweep: .*zandor-sweep-plot' err || fail "$run: the message names no zandor-sweep-plot: $(cat err)"
done
expect 2 --atlas a.txt
echo "ok   every picture request fails with one line and exit 1"
