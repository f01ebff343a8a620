#!/usr/bin/env bash
# Runs the program under Xvfb for 10 s with the simulation running at 70 pA
# and prints its CPU time over wall time and the ticks delivered per second.
# Targets: cpu/wall <= 0.05, ticks/s >= 99.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
start_running_at_70pA
read -r t0 _ < /proc/uptime
cpu0=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
sleep 10
read -r t1 _ < /proc/uptime
cpu1=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
close_window "$WID"
expect_exit_0
hz=$(getconf CLK_TCK)
ticks=$(sed -n 's/^ticks: //p' "$E2E_OUT/stderr.txt")
seconds=$(sed -n 's/^running seconds: //p' "$E2E_OUT/stderr.txt")
awk -v c0="$cpu0" -v c1="$cpu1" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
  'BEGIN { printf "cpu/wall: %.4f\n", (c1 - c0) / hz / (t1 - t0) }'
awk -v n="$ticks" -v s="$seconds" 'BEGIN { printf "ticks/s: %.1f\n", n / s }'
