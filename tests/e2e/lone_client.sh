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

# The X connections made, in order ("LINE FD PID", LINE where it succeeded),
# and where the first one is closed by the process that opened it: a child
# it starts meanwhile (a session bus's launcher) may close its own copy of
# the descriptor first. With several processes traced, strace splits a call
# that another interrupts into "<unfinished ...>" and "<... resumed>" lines.
mapfile -t connects < <(awk '
  $2 ~ /^connect\(/ && /X11-unix\/X/ {
    fd = substr($2, 9) + 0
    if (/ = 0$/) print NR, fd, $1
    else if (/<unfinished \.\.\.>$/) pending[$1] = fd
  }
  $2 == "<..." && $3 == "connect" && ($1 in pending) {
    if (/ = 0$/) print NR, pending[$1], $1
    delete pending[$1]
  }' "$trace")
[ "${#connects[@]}" -ge 2 ] || fail "the program did not connect to the display twice (check, then Qt): $(cat "$trace")"
read -r first fd opener <<<"${connects[0]}"
second=
for c in "${connects[@]:1}"; do
  read -r line _ who <<<"$c"
  if [ "$who" = "$opener" ]; then second=$line; break; fi
done
[ -n "$second" ] || fail "the program did not connect to the display again (Qt): $(cat "$trace")"
closed=$(awk -v from="$first" -v pid="$opener" -v call="close($fd" \
  'NR > from && $1 == pid && index($2, call) == 1 && substr($2, length(call) + 1, 1) ~ /[) ]|^$/ { print NR; exit }' \
  "$trace")
[ -n "$closed" ] || fail "the display check's connection (fd $fd) was never closed"
[ "$closed" -gt "$second" ] || fail "the display check's connection closed before Qt connected: $(cat "$trace")"
echo "ok: the display check's connection stays open until Qt has connected"
echo pass >"$E2E_VERDICT"
