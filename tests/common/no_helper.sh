#!/usr/bin/env bash
# Built without Qt, a tool has no picture helper, as on a machine with only
# zandor-tools: each picture request fails with one line saying where the
# helper comes from, exit 1, nothing written; a bad picture name is still
# exit 2.
# usage: no_helper.sh TOOL BAD_REQUEST REQUEST...   (each request one word list)
set -uo pipefail
TOOL=$(realpath "$1") bad=$2; shift 2
name=$(basename "$TOOL")
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
[ ! -e "$TOOL-plot" ] || fail "a $name-plot lies beside $TOOL"

expect() {
  local code=$1; shift
  "$TOOL" "$@" >out 2>err
  local got=$?
  [ "$got" -eq "$code" ] || fail "$*: exit $got, not $code"
  [ ! -s out ] || fail "$*: wrote to standard output"
  [ "$(wc -l <err)" -eq 1 ] || fail "$*: not one line on standard error: $(cat err)"
  [ -z "$(ls -A | grep -vx 'out\|err')" ] || fail "$*: left $(ls)"
}
for run in "$@"; do
  # shellcheck disable=SC2086
  expect 1 $run
  grep -qx "$name: .*$name-plot.* the zandor package.*" err || fail "$run: says not where the helper comes from: $(cat err)"
done
# shellcheck disable=SC2086
expect 2 $bad
echo "ok   every picture request of $name fails with one line naming the zandor package, and exit 1"
