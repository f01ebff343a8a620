#!/usr/bin/env bash
# Built without Qt, zandor-net has no picture helper, as on a machine with
# only zandor-tools: a picture fails with one line saying where the helper
# comes from, exit 1, nothing written; a bad picture name is still exit 2.
# usage: no_helper.sh ZANDOR_NET
set -uo pipefail
NET=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
[ ! -e "$(dirname "$NET")/zandor-net-plot" ] || fail "a zandor-net-plot lies beside $NET"

expect() {
  local code=$1; shift
  "$NET" "$@" >out 2>err
  local got=$?
  [ "$got" -eq "$code" ] || fail "$*: exit $got, not $code"
  [ ! -s out ] || fail "$*: wrote to standard output"
  [ "$(wc -l <err)" -eq 1 ] || fail "$*: not one line on standard error: $(cat err)"
  [ -z "$(ls -A | grep -vx 'out\|err')" ] || fail "$*: left $(ls)"
}
for run in "--duration 10 --raster r.png" "--duration 10 --raster r.SVG" "--model spnet --duration 10 --weights w.pdf"; do
  # shellcheck disable=SC2086
  expect 1 $run
  grep -qx 'zandor-net: .*zandor-net-plot.* the zandor package.*' err || fail "$run: says not where the helper comes from: $(cat err)"
done
expect 2 --raster r.jpg
echo "ok   every picture request fails with one line naming the zandor package, and exit 1"
