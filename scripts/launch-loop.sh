#!/usr/bin/env bash
# Starts the program N times (default 300); each time waits up to 30 s for
# the main window, then closes it and checks the exit code. All launches share
# one Xvfb, or with --fresh each gets a new one (as each end-to-end run and
# measurement does). Prints the counts; for a launch whose window never showed
# it keeps the program's stderr, the X window tree and every thread's stack.
# usage: scripts/launch-loop.sh [--fresh] [N] [WAIT-SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=
if [ "${1:-}" = "--fresh" ]; then fresh=1; shift; fi
if [ -n "$fresh" ] && [ -z "${LAUNCH_ONCE:-}" ]; then
  bash scripts/setup.sh >/dev/null
  bash scripts/build.sh >/dev/null
fi
# Each launch starts its own server: stay outside one.
if [ -n "$fresh" ] || [ -n "${LAUNCH_ONCE:-}" ]; then export ZANDOR_IN_XVFB=1; fi
source scripts/xvfb.sh
n=${1:-300} wait_s=${2:-30}

# One launch; prints "shown", "missing" or "exit CODE".
launch_once() {
  local dir=$1 pid wid code=0
  ZANDOR_TEST_REPORT=1 "$ZANDOR" 2>"$dir/stderr.txt" &
  pid=$!
  if wid=$(timeout "$wait_s" xdotool search --sync --onlyvisible --name '^Zandor \(ZD\) Neuron' | head -n 1) \
     && [ -n "$wid" ]; then
    "$XCLOSE" "$wid"
    if ! timeout 10 tail --pid="$pid" -f /dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
    wait "$pid" || code=$?
    if [ "$code" -eq 0 ]; then echo shown; else echo "exit $code"; fi
  else
    cat "/proc/$pid/status" >"$dir/status.txt" 2>/dev/null || true
    xwininfo -root -tree >"$dir/windows.txt" 2>&1 || true
    gdb -p "$pid" -batch -ex 'thread apply all bt' >"$dir/stacks.txt" 2>&1 || true
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo missing
  fi
}

if [ -n "${LAUNCH_ONCE:-}" ]; then
  launch_once "$LAUNCH_ONCE"
  exit 0
fi

out=$(mktemp -d /tmp/launch-loop.XXXXXX)
shown=0 missing=0 badexit=0
for i in $(seq "$n"); do
  dir="$out/$i"
  mkdir -p "$dir"
  if [ -n "$fresh" ]; then
    result=$(LAUNCH_ONCE=$dir ZANDOR=$ZANDOR xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --fresh "$n" "$wait_s" | tail -n 1)
  else
    result=$(launch_once "$dir")
  fi
  case $result in
    shown) shown=$((shown + 1)); rm -rf "$dir" ;;
    missing) missing=$((missing + 1)); echo "launch $i: no window within $wait_s s (details in $dir)" ;;
    *) badexit=$((badexit + 1)); echo "launch $i: $result (stderr in $dir)" ;;
  esac
done
echo "launches: $n, window shown: $shown, no window: $missing, bad exit: $badexit"
echo "details: $out"
