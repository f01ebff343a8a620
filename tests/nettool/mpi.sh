#!/usr/bin/env bash
# zandor-net spread over MPI processes: the same bytes as one process for 1 to
# 4 processes (past the cores) and 1 or 2 threads each, on the paper's
# network, on a random one with delays, and on one from files where some
# processes hold no synapses, or no neurons; learning networks likewise, their
# weights and pictures included; a bad command line and a state that stops
# being finite said once; a process killed mid-run fails the run and leaves
# no file.
# usage: mpi.sh ZANDOR_NET
set -uo pipefail
tool=$1
command -v mpirun >/dev/null || { echo "skip: mpirun is not installed (scripts/setup.sh installs openmpi-bin)"; exit 77; }
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_rmaps_base_oversubscribe=1
# Each launch is bounded: a hung exchange fails the test in seconds. Under
# AddressSanitizer, Open MPI's plugins leak at exit, unloaded by then so that
# no suppression can name them: leaks are looked for in the plain runs only.
mpi() {
  local np=$1; shift
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout -k 2 60 mpirun --oversubscribe -np "$np" "$@"
}
mpi 1 true 2>/dev/null || { echo "skip: mpirun cannot start a process here: $(mpi 1 true 2>&1 | head -n 1)"; exit 77; }
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Runs NAME ARGS... alone, then under mpirun -np 1..4 (or those in $nps) with
# --jobs 1 and 2, each in its own folder (the HDF5 file stores its name); all
# must equal the first.
same() {
  local name=$1; shift
  mkdir -p "$dir/$name/alone"
  (cd "$dir/$name/alone" && "$tool" "$@" --jobs 1 >out.csv) || fail "$name: the plain run failed"
  for np in ${nps:-1 2 3 4}; do
    for jobs in 1 2; do
      local run="$dir/$name/np$np-j$jobs"
      mkdir -p "$run"
      (cd "$run" && mpi "$np" "$tool" "$@" --jobs "$jobs" >out.csv 2>err.txt) \
        || fail "$name: -np $np --jobs $jobs failed: $(head -n 3 "$run/err.txt")"
      for f in "$dir/$name/alone"/*; do
        cmp "$f" "$run/$(basename "$f")" || fail "$name: -np $np --jobs $jobs differs from one process"
      done
    done
  done
  echo "ok   $name: $(cd "$dir/$name/alone" && wc -c * | tail -n 1) bytes, the same for ${nps:-1 2 3 4} processes x 1 and 2 threads"
}

same izh2003 --model izh2003 --neurons 200 --seed 3 --duration 200
# Recorded: the first neuron of each process's part too (at 1000 neurons, 496
# for 2 processes; 336 and 672 for 3; 240, 496 and 752 for 4).
same random --model random --neurons 1000 --in-degree 50 --max-delay 20 --seed 7 --duration 200 \
  --out out.h5 --record v,u --of 999,496,17,0,500,336,672,240,752
[ "$(stat -c %s "$dir/random/alone/out.h5")" -gt 10000 ] || fail "random: the HDF5 file is too small to hold spikes"

# Learning: the synapses' listing, every update, snapshot and final weight
# gathered to process 0 in the whole network's order; the weights' picture
# too, where zandor-net-plot is built beside the tool.
weights=()
[ -x "$(dirname "$tool")/zandor-net-plot" ] && weights=(--weights weights.png)
export QT_QPA_PLATFORM=offscreen
nps="1 2 3" same spnet --model spnet --seed 2 --duration 1000 --stdp-every 100 --snapshot-every 1 --out out.h5 \
  "${weights[@]}"
nps="1 2 3" same stdp --model random --neurons 700 --in-degree 40 --max-delay 15 --stdp --stdp-every 200 \
  --seed 9 --duration 600 --out out.h5
! /usr/bin/python3 -c 'import h5py' 2>/dev/null \
  || /usr/bin/python3 - "$dir/spnet/alone/out.h5" <<'PY' || fail "spnet: the learning datasets are not all there"
import sys
import h5py
f = h5py.File(sys.argv[1])
assert f["synapses/weight"].shape == (100000,) and f["snapshots/weight"].shape == (2, 80000), f["snapshots/weight"]
assert len(f["updates/mean_weight"]) == 10
PY

# 40 cells: 4 processes hold 0, 16, 16 and 8 of them. Only cells 0 to 15 have
# synapses into them, so past one process the others hold none; cells 20 and
# 35 drive them, from another process, with delays up to 7 ms.
{
  echo "a,b,c,d,sigma,current"
  for i in $(seq 0 39); do
    case $i in 20) echo "0.02,0.2,-65,8,0,12" ;; 35) echo "0.1,0.2,-65,2,0,9" ;; *) echo "0.02,0.2,-65,8,2,0" ;; esac
  done
} >"$dir/cells.csv"
{
  echo "pre,post,weight,delay_ms"
  for i in $(seq 0 15); do
    echo "20,$i,$((10 + i % 7)),$((1 + i % 7))"
    echo "35,$i,-$((i % 5)).5,$((1 + i % 3))"
  done
  echo "3,4,20,2"
  echo "3,4,5,2" # the same synapse twice: both count, in the file's order
} >"$dir/edges.csv"
same files --cells "$dir/cells.csv" --edges "$dir/edges.csv" --seed 5 --duration 300
grep -q ',35$' "$dir/files/alone/out.csv" && grep -q ',4$' "$dir/files/alone/out.csv" \
  || fail "files: the driving and the driven cells do not fire"

# Every delay 3 ms or more: the processes meet every 3 steps, the last
# meeting after 2, and the recorded values come back in their steps.
awk -F, 'NR == 1 { print; next } { $4 += 2; print }' OFS=, "$dir/edges.csv" >"$dir/slow-edges.csv"
same slow --cells "$dir/cells.csv" --edges "$dir/slow-edges.csv" --seed 5 --duration 302 --out out.h5 \
  --record v,u --of 39,4,20,16,32
mpi 2 "$tool" --cells "$dir/cells.csv" --edges "$dir/slow-edges.csv" --duration 10 --timing 2>&1 >/dev/null \
  | grep -q "meeting every 3 ms" || fail "slow: the processes do not meet every 3 ms"

# --dry-run: every process's share, before anything is built.
mpi 3 "$tool" --model random --neurons 1000 --in-degree 50 --max-delay 20 --dry-run >"$dir/dry.csv" 2>&1 \
  || fail "--dry-run failed: $(head -n 2 "$dir/dry.csv")"
awk -F, 'NR > 1 { n += $3; s += $4; rows++; if ($5 <= 0) bad = 1 } END { exit !(rows == 3 && n == 1000 && s == 50000 && !bad) }' \
  "$dir/dry.csv" || fail "--dry-run's rows do not share the network: $(cat "$dir/dry.csv")"

# A bad command line and a missing file: one line from zandor-net, exit 2.
# The bad edge's target is process 1's: only it keeps the row, and says so.
printf 'pre,post,weight\n0,1,1\n99,30,1\n' >"$dir/bad-edges.csv"
for bad in "--model random --neurons 10 --in-degree 20" "--cells $dir/none.csv" \
  "--model spnet --out $dir/ck.h5 --checkpoint $dir/ck" "--cells $dir/cells.csv --edges $dir/bad-edges.csv"; do
  status=0
  # shellcheck disable=SC2086
  mpi 3 --quiet "$tool" $bad >/dev/null 2>"$dir/bad.txt" || status=$?
  [ "$status" -eq 2 ] || fail "'$bad' under 3 processes exited $status"
  [ "$(grep -c '^zandor-net:' "$dir/bad.txt")" -eq 1 ] || fail "'$bad' was not said once: $(cat "$dir/bad.txt")"
done
grep -q "bad-edges.csv:3: pre: no such neuron" "$dir/bad.txt" || fail "the bad edge's row was not named: $(cat "$dir/bad.txt")"

# Processes told different things (a wrapper, files local to each node):
# refused on every process, in one line naming the first that differs,
# never a crash, a hang or a network made of both.
mkdir -p "$dir/node0" "$dir/node1"
printf 'a,b,c,d\n0.02,0.2,-65,8\n0.02,0.2,-65,8\n0.02,0.2,-65,8\n' >"$dir/node0/cells.csv"
{ cat "$dir/node0/cells.csv"; echo "0.02,0.2,-65,8"; } >"$dir/node1/cells.csv"
for pair in "--neurons 1000|--neurons 2000" "--duration 100|--duration 200" "--seed 1|--seed 2" "|--dry-run" \
  "-wdir $dir/node0 ZN --cells cells.csv|-wdir $dir/node1 ZN --cells cells.csv"; do
  mine=${pair%%|*} theirs=${pair#*|}
  case $mine in -wdir*) first=(${mine/ZN/$tool}) second=(${theirs/ZN/$tool}) ;;
    *) first=("$tool" --duration 50 $mine) second=("$tool" --duration 50 $theirs) ;; esac
  status=0
  mpi 1 --quiet "${first[@]}" : -np 1 "${second[@]}" >/dev/null 2>"$dir/differ.txt" || status=$?
  [ $status -eq 2 ] && [ "$(grep -c . "$dir/differ.txt")" -eq 1 ] \
    && grep -q "^zandor-net: process 1: its .* from process 0's$" "$dir/differ.txt" \
    || fail "'$mine' against '$theirs': exit $status, $(cat "$dir/differ.txt")"
done

# States that stop being finite on two processes, neuron 5's at 11 ms on
# process 0 and neuron 50's at 8 ms on process 2: every process stops, exit
# 3, and the earliest is said once, as one process says it.
{
  echo "a,b,c,d,current"
  for i in $(seq 0 63); do
    case $i in 5) echo "0.02,0.2,-65,8,1e5" ;; 50) echo "0.02,0.2,-65,8,1e6" ;; *) echo "0.02,0.2,-65,8,5" ;; esac
  done
} >"$dir/diverge.csv"
status=0; "$tool" --cells "$dir/diverge.csv" --duration 100 >/dev/null 2>"$dir/diverge.txt" || status=$?
[ $status -eq 3 ] && [ "$(cat "$dir/diverge.txt")" = "zandor-net: neuron 50's state is not finite at 8 ms" ] \
  || fail "one process: exit $status, $(cat "$dir/diverge.txt")"
status=0; mpi 3 --quiet "$tool" --cells "$dir/diverge.csv" --duration 100 >/dev/null 2>"$dir/diverge.txt" || status=$?
[ $status -eq 3 ] && [ "$(cat "$dir/diverge.txt")" = "zandor-net: process 2: neuron 50's state is not finite at 8 ms" ] \
  || fail "3 processes: exit $status, $(cat "$dir/diverge.txt")"

# start RANK OUT [MPIRUN OPTION...]: a long run under 3 processes writing OUT,
# in the background until its part file shows; sets launcher, and victim to
# the pid of process RANK. Its standard error goes to OUT.err.
start() {
  local rank=$1 out=$2; shift 2
  mkdir -p "$(dirname "$out")"
  mpi 3 "$@" "$tool" --model random --neurons 20000 --in-degree 100 --duration 100000000 --jobs 1 --out "$out" \
    >/dev/null 2>"$out.err" &
  launcher=$!
  victim=
  for _ in $(seq 100); do
    for p in $(pgrep -f "zandor-net --model random --neurons 20000.*$out"); do
      grep -qz "^OMPI_COMM_WORLD_RANK=$rank\$" "/proc/$p/environ" 2>/dev/null && victim=$p
    done
    [ -n "$victim" ] && ls "$(dirname "$out")" | grep -q part && break
    sleep 0.1
  done
  [ -n "$victim" ] || { kill $launcher; fail "process $rank never started"; }
  sleep 0.5
}

# Ctrl-C to process 0 alone: it asks the others to stop at the next
# exchange, and all stop with its one line (not a hang), no file left.
start 0 "$dir/int/run.h5" --quiet
kill -INT "$victim"
status=0; wait $launcher || status=$?
[ $status -ne 0 ] && [ $status -ne 124 ] || fail "a run interrupted in process 0 exited $status"
[ "$(grep -c '^zandor-net: process 0: interrupted at' "$dir/int/run.h5.err")" -eq 1 ] \
  || fail "the interruption was not said once: $(cat "$dir/int/run.h5.err")"
[ -z "$(ls "$dir/int" | grep -v err)" ] || fail "an interrupted run left $(ls "$dir/int")"

# A process killed mid-run: the run fails, mpirun names the process and why,
# and nothing is left under the final name nor beside it.
start 1 "$dir/kill/run.h5"
kill -9 "$victim"
status=0; wait $launcher || status=$?
[ $status -ne 0 ] || fail "a run with a killed process exited 0"
[ $status -ne 124 ] || fail "a run with a killed process hung"
[ -z "$(ls "$dir/kill" | grep -v err)" ] || fail "a run with a killed process left $(ls "$dir/kill")"
grep -q "rank 1 .*signal 9 (Killed)" "$dir/kill/run.h5.err" \
  || fail "the killed process was not named: $(cat "$dir/kill/run.h5.err")"
echo "ok   a bad command line, a state not finite and an interruption said once; a killed process named, exit $status, no file left"
