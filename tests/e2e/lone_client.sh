#!/usr/bin/env bash
# The program is often an X server's only client (xvfb-run, a kiosk session).
# When the last client leaves, the server resets itself, and a client that
# connects meanwhile waits for the reset: the display check's own connection
# must stay open until Qt has connected, and close after.
# usage: lone_client.sh ZANDOR
set -euo pipefail
if [ -z "${E2E_INNER:-}" ]; then
  # The verdict comes back in a file: xvfb-run's own exit code also counts its
  # clean-up, which now and then fails on a loaded machine.
  verdict=$(mktemp)
  trap 'rm -f "$verdict"' EXIT
  E2E_INNER=1 E2E_VERDICT=$verdict timeout -k 5 45 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@" || true
  case $(cat "$verdict") in
    pass) exit 0 ;;
    skip) exit 77 ;;
    *) exit 1 ;;
  esac
fi
ZANDOR=$1
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
if ! strace -o /dev/null true 2>/dev/null; then
  echo "skipped: strace cannot trace on this machine"
  echo skip >"$E2E_VERDICT"
  exit 0
fi

# Ends strace and every process it traces. Besides the program that can be a
# session bus Qt autolaunched (dbus-launch and a dbus-daemon, when there is
# none and dbus-x11 is installed): it leaves the program's process group but
# stays traced, and strace would run as long as it does.
end_trace() {
  local tracer=$1 tracee
  for _ in 1 2 3 4 5; do
    for tracee in $(grep -s -l -x "TracerPid:[[:space:]]*$tracer" /proc/[0-9]*/status | cut -d/ -f3); do
      kill -KILL "$tracee" 2>/dev/null || true
    done
    timeout 2 tail --pid="$tracer" -f /dev/null && break
  done
  kill -KILL "$tracer" 2>/dev/null || true
  timeout 5 tail --pid="$tracer" -f /dev/null || fail "strace ($tracer) does not end"
  wait "$tracer" 2>/dev/null || true
}

strace -f -e trace=connect,close -o "$trace" "$ZANDOR" 2>/dev/null &
pid=$!
# Qt's connection and the check's close; no X client of ours waits meanwhile.
for _ in $(seq 100); do
  [ "$(grep -c 'X11-unix/X.* = 0$' "$trace" || true)" -ge 2 ] && grep -q '^[0-9]* *close(' "$trace" && break
  sleep 0.1
done
sleep 0.5
end_trace "$pid"

# The X connections in order ("LINE FD"), and where the first one is closed.
mapfile -t connects < <(grep -n 'X11-unix/X.* = 0$' "$trace" | sed -n 's/^\([0-9]*\):.*connect(\([0-9]*\),.*/\1 \2/p')
[ "${#connects[@]}" -ge 2 ] || fail "the program did not connect to the display twice (check, then Qt): $(cat "$trace")"
read -r first fd <<<"${connects[0]}"
read -r second _ <<<"${connects[1]}"
closed=$(awk -v from="$first" -v call="close($fd)" 'NR > from && index($0, call) { print NR; exit }' "$trace")
[ -n "$closed" ] || fail "the display check's connection (fd $fd) was never closed"
[ "$closed" -gt "$second" ] || fail "the display check's connection closed before Qt connected: $(cat "$trace")"
echo "ok: the display check's connection stays open until Qt has connected"
echo pass >"$E2E_VERDICT"
