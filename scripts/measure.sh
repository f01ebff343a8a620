#!/usr/bin/env bash
# Runs Zandor (at 70 pA) and the floor program bench/floor/zandor-floor (one
# short line per 10 ms tick into a cached image) side by side under one Xvfb,
# in PAIRS pairs (default 6) of 10 s windows whose order alternates, and
# prints per pair and then as medians of the pairs:
#   zandor / floor cpu per tick: R   (CPU of all the process's threads per
#                                     delivered tick; noisy on a busy machine)
#   zandor / floor time to first frame: R (start to the first drawing into
#                                     the mapped window, X Damage)
#   zandor / floor cpu to first frame: R  (CPU the process used by then;
#                                     steadier than the wall clock)
# then the bytes each sends to the X server per tick (strace of writev, write
# and sendmsg on its X socket over a 10 s window; deterministic) and the
# ticks per second. With --instructions it prints instead the instructions
# per tick of each (callgrind over a 10 s window; slow but repeatable).
# ZANDOR and FLOOR may name other builds, e.g. to measure an older one.
# usage: scripts/measure.sh [--instructions] [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
mode=cpu
if [ "${1:-}" = "--instructions" ]; then mode=instructions; shift; fi
pairs=${1:-6}
FLOOR=${FLOOR:-$PWD/build/bench/floor/zandor-floor}
FIRSTFRAME=$PWD/build/bench/floor/xfirstframe
WINDOW_S=10
out=$E2E_OUT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# CPU seconds of every thread of a process, from the scheduler's nanoseconds.
cpu_seconds() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.6f\n", s / 1e9 }'; }

# Finds the window of a started program and sets it running; sets WID.
start_running() {
  local which=$1 wait_s=${2:-30}
  if [ "$which" = zandor ]; then
    WID=$(timeout "$wait_s" xdotool search --sync --onlyvisible --name '^Zandor \(ZD\) Neuron' | head -n 1) || true
    [ -n "$WID" ] || fail "zandor: no window within $wait_s s"
    read_geometry
    run_at_70pA
  else
    WID=$(timeout "$wait_s" xdotool search --sync --onlyvisible --name '^Zandor floor$' | head -n 1) || true
    [ -n "$WID" ] || fail "floor: no window within $wait_s s"
  fi
}

# Closes the window and waits for the program's report; prints ticks/s.
stop_and_rate() {
  local pid=$1 err=$2
  close_window "$WID"
  timeout 10 tail --pid="$pid" -f /dev/null || fail "the program did not end"
  local ticks seconds
  ticks=$(sed -n 's/^ticks: //p' "$err")
  seconds=$(sed -n 's/^running seconds: //p' "$err")
  awk -v n="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f\n", n / s }'
}

program() { if [ "$1" = zandor ]; then echo "$ZANDOR"; else echo "$FLOOR"; fi; }

# One 10 s window: prints "first-frame-ms cpu-us-per-tick ticks-per-s
# first-frame-cpu-ms".
cpu_window() {
  local which=$1 err="$out/$1.stderr" ff pid frame fcpu c0 c1 t0 t1 rate
  ff=$(ZANDOR_TEST_REPORT=1 "$FIRSTFRAME" "$(program "$which")" 2>"$err") || fail "$which: no first frame"
  read -r _ _ _ frame _ fcpu _ _ _ pid <<<"$ff"
  start_running "$which"
  sleep 1
  t0=$EPOCHREALTIME; c0=$(cpu_seconds "$pid")
  sleep "$WINDOW_S"
  t1=$EPOCHREALTIME; c1=$(cpu_seconds "$pid")
  rate=$(stop_and_rate "$pid" "$err")
  awk -v f="$frame" -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v r="$rate" -v fc="$fcpu" \
    'BEGIN { printf "%s %.1f %s %s\n", f, (c1 - c0) * 1e6 / (r * (t1 - t0)), r, fc }'
}

# Bytes written to the X server per tick over a 10 s window of a run traced
# from its start.
bytes_window() {
  local which=$1 err="$out/$1.stderr" trace="$out/$1.strace" pid t0 t1 rate
  ZANDOR_TEST_REPORT=1 strace -f --seccomp-bpf -ttt -yy -s 0 -e trace=writev,write,sendmsg -o "$trace" \
    "$(program "$which")" 2>"$err" &
  pid=$!
  start_running "$which"
  sleep 1
  t0=$EPOCHREALTIME
  sleep "$WINDOW_S"
  t1=$EPOCHREALTIME
  rate=$(stop_and_rate "$pid" "$err")
  wait "$pid" || true
  # The X connection is the program's only stream socket; a call another
  # thread interrupts ends on a "resumed" line of its own.
  awk -v t0="$t0" -v t1="$t1" -v r="$rate" '
    /UNIX-STREAM/ && /unfinished/ { open[$1] = 1; next }
    /resumed>/ { if (!open[$1]) next; open[$1] = 0 }
    !/resumed>/ && !/UNIX-STREAM/ { next }
    $2 >= t0 && $2 < t1 && / = [0-9]+$/ { bytes += $NF }
    END { printf "%.0f\n", bytes / (r * (t1 - t0)) }' "$trace"
}

# Instructions per tick: callgrind over a 10 s window, divided by the calls
# of the tick handler in it.
instructions_window() {
  local which=$1 err="$out/$1.stderr" cg="$out/$1.callgrind" pid handler
  handler=$([ "$which" = zandor ] && echo 'RuzaVODavavi::tmrCycleTimer()' || echo '::Tick()')
  ZANDOR_TEST_REPORT=1 valgrind --tool=callgrind --callgrind-out-file="$cg" "$(program "$which")" 2>"$err" &
  pid=$!
  start_running "$which" 300
  sleep 10  # a slowed program may still be handling the Start click
  callgrind_control -z "$pid" >/dev/null
  sleep "$WINDOW_S"
  callgrind_control -d "$pid" >/dev/null
  close_window "$WID"
  timeout 120 tail --pid="$pid" -f /dev/null || fail "$which did not end under valgrind"
  awk -v h="$handler" '
    /^c?fn=\(/ { match($0, /\(([0-9]+)\)/); id = substr($0, RSTART + 1, RLENGTH - 2)
                 rest = substr($0, RSTART + RLENGTH + 1); if (rest != "") name[id] = rest
                 if ($0 ~ /^cfn=/) callee = id }
    /^calls=/ { split(substr($0, 7), a, " "); if (index(name[callee], h)) calls += a[1] }
    /^(summary|totals):/ { total = $2 }
    END { printf "%.0f %d\n", total / calls, calls }' "$cg".*  # the dump after zeroing
}

if [ "$mode" = instructions ]; then
  z=$(instructions_window zandor); f=$(instructions_window floor)
  echo "instructions per tick: zandor ${z% *} (${z#* } ticks), floor ${f% *} (${f#* } ticks)"
  awk -v z="${z% *}" -v f="${f% *}" 'BEGIN { printf "zandor / floor instructions per tick: %.2f\n", z / f }'
  exit 0
fi

: >"$out/pairs.txt"
for i in $(seq "$pairs"); do
  if [ $((i % 2)) -eq 1 ]; then order="floor zandor"; else order="zandor floor"; fi
  for which in $order; do
    read -r frame cpu rate fcpu < <(cpu_window "$which")
    eval "${which}_frame=$frame ${which}_cpu=$cpu ${which}_rate=$rate ${which}_fcpu=$fcpu"
  done
  echo "$zandor_cpu $floor_cpu $zandor_frame $floor_frame $zandor_rate $floor_rate $zandor_fcpu $floor_fcpu" \
    >>"$out/pairs.txt"
  awk -v zc="$zandor_cpu" -v fc="$floor_cpu" -v zf="$zandor_frame" -v ff="$floor_frame" -v i="$i" -v o="$order" \
    -v zr="$zandor_rate" -v fr="$floor_rate" -v zp="$zandor_fcpu" -v fp="$floor_fcpu" \
    'BEGIN { printf "pair %d (%s first): cpu/tick zandor %.0f us, floor %.0f us (%.2f); first frame zandor %.0f ms, floor %.0f ms (%.2f), cpu by then %.0f ms, %.0f ms (%.2f); ticks/s %.1f, %.1f\n",
             i, substr(o, 1, index(o, " ") - 1), zc, fc, zc / fc, zf, ff, zf / ff, zp, fp, zp / fp, zr, fr }'
done
cpu_ratio=$(awk '{ print $1 / $2 }' "$out/pairs.txt" | median)
frame_ratio=$(awk '{ print $3 / $4 }' "$out/pairs.txt" | median)
fcpu_ratio=$(awk '{ print $7 / $8 }' "$out/pairs.txt" | median)
zb=$(bytes_window zandor); fb=$(bytes_window floor)
printf 'zandor / floor cpu per tick: %.2f\n' "$cpu_ratio"
printf 'zandor / floor time to first frame: %.2f (medians: zandor %.0f ms, floor %.0f ms)\n' "$frame_ratio" \
  "$(awk '{ print $3 }' "$out/pairs.txt" | median)" "$(awk '{ print $4 }' "$out/pairs.txt" | median)"
printf 'zandor / floor cpu to first frame: %.2f (medians: zandor %.0f ms, floor %.0f ms)\n' "$fcpu_ratio" \
  "$(awk '{ print $7 }' "$out/pairs.txt" | median)" "$(awk '{ print $8 }' "$out/pairs.txt" | median)"
echo "bytes per tick to the X server: zandor $zb, floor $fb"
printf 'ticks/s (lowest): zandor %s, floor %s\n' "$(awk '{ print $5 }' "$out/pairs.txt" | sort -g | head -n 1)" \
  "$(awk '{ print $6 }' "$out/pairs.txt" | sort -g | head -n 1)"
