#!/usr/bin/env bash
# A real one-node Slurm cluster on this machine: munged, slurmctld and slurmd
# with their state, logs and sockets in a temporary folder and ports of their
# own. A job array of four tasks runs one shard each of a grid; the joined
# outputs must equal the one-process run byte for byte. One task run again
# alone keeps its shard with an explicit K/N, and --shard slurm refuses it.
# usage: slurm_array.sh ZANDOR_SWEEP
# Exit 77 (skip) where the daemons cannot run here: not root, or Slurm or
# MUNGE not installed, or a daemon that will not start or a node that never
# comes up. The reason goes to standard output and, where CTest gives
# ZANDOR_SKIP_DIR, into a file there that CTest prints after its summary.
# Every wait keeps to one deadline, below CTest's timeout of 240 s; each
# client call has a timeout of its own, since one can block for seconds.
set -uo pipefail
SWEEP=$1
deadline=$((SECONDS + 200))
left() { local n=$((deadline - SECONDS)); echo $((n > 0 ? n : 1)); }
skip() {
  echo "SKIP: $*"
  if [ -n "${ZANDOR_SKIP_DIR:-}" ]; then
    mkdir -p "$ZANDOR_SKIP_DIR" && echo "SweepGrid.SlurmArrayJoinsIntoTheWholeGrid: $*" >"$ZANDOR_SKIP_DIR/slurm-array"
  fi
  exit 77
}
fail() { echo "FAIL: $*" >&2; exit 1; }
# A client call bounded by t seconds and by the deadline.
bounded() { local t=$1; shift; [ "$(left)" -lt "$t" ] && t=$(left); timeout -k 2 "$t" "$@"; }
[ "$(id -u)" -eq 0 ] || skip "the daemons run as root here; this is uid $(id -u)"
for tool in munged slurmctld slurmd sbatch squeue sinfo; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs slurm-wlm and munge)"
done
[ -r /etc/munge/munge.key ] || skip "no /etc/munge/munge.key"

tmp=$(mktemp -d /tmp/zandor-slurm.XXXXXX)
chmod 755 "$tmp"
stop() {
  for pid in "$tmp"/slurmd.pid "$tmp"/slurmctld.pid "$tmp"/munged.pid; do
    [ -s "$pid" ] && kill "$(cat "$pid")" 2>/dev/null
  done
  # Bounded: a daemon that will not go is killed.
  for _ in $(seq 50); do
    alive=0
    for pid in "$tmp"/*.pid; do [ -s "$pid" ] && kill -0 "$(cat "$pid")" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  for pid in "$tmp"/*.pid; do [ -s "$pid" ] && kill -9 "$(cat "$pid")" 2>/dev/null; done
  rm -rf "$tmp"
}
trap stop EXIT

# MUNGE on a socket of its own, so that a munged the machine runs is left alone.
bounded 20 munged --force --socket="$tmp/munge.sock" --pid-file="$tmp/munged.pid" --log-file="$tmp/munged.log" \
  --seed-file="$tmp/munge.seed" >/dev/null 2>&1 || skip "munged does not start: $(tail -n 1 "$tmp/munged.log" 2>/dev/null)"
until5=$((SECONDS + 5))
until [ -S "$tmp/munge.sock" ] || [ $SECONDS -ge $until5 ]; do sleep 0.1; done
bounded 10 munge -n -S "$tmp/munge.sock" | bounded 10 unmunge -S "$tmp/munge.sock" >/dev/null 2>&1 \
  || skip "munge credentials do not round-trip"

host=$(hostname -s)
# Free ports near the default ones, so that two runs on one machine do not meet.
port=$((20000 + RANDOM % 20000))
mkdir -p "$tmp/state" "$tmp/spool" "$tmp/out"
cat >"$tmp/slurm.conf" <<CONF
ClusterName=zandortest
SlurmctldHost=$host
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$tmp/munge.sock
CredType=cred/munge
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
NodeName=$host CPUs=$(nproc) State=UNKNOWN
PartitionName=debug Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$tmp/slurm.conf
# One line of a log, for a skip's reason.
lastline() { tail -n 2 "$1" 2>/dev/null | tr '\n' ' '; }
bounded 30 slurmctld -f "$SLURM_CONF" || skip "slurmctld does not start: $(lastline "$tmp/slurmctld.log")"
bounded 30 slurmd -f "$SLURM_CONF" || skip "slurmd does not start: $(lastline "$tmp/slurmd.log")"
idle=0
upBy=$((SECONDS + 40))
while [ $SECONDS -lt $upBy ] && [ "$(left)" -gt 1 ]; do
  bounded 5 sinfo -h -o %t 2>/dev/null | grep -q idle && { idle=1; break; }
  sleep 0.2
done
[ $idle -eq 1 ] || skip "the node did not come up idle in 40 s: $(bounded 5 sinfo -h 2>&1 | head -n 1); $(lastline "$tmp/slurmd.log")"

grid=(--cell IB --grid a=0.01:0.03:0.005 --grid current=300:900:50 --dt 0.5)
cat >"$tmp/job.sh" <<JOB
#!/bin/sh
exec "$SWEEP" ${grid[*]} --jobs 1 --shard slurm > "$tmp/out/shard-\$SLURM_ARRAY_TASK_ID.csv"
JOB
chmod +x "$tmp/job.sh"
submitted=$(bounded 120 sbatch --parsable --wait --array=0-3 --output="$tmp/out/slurm-%A_%a.log" "$tmp/job.sh") \
  || fail "the array job did not finish cleanly (sbatch: $submitted): $(cat "$tmp"/out/*.log 2>/dev/null | head -n 5)"
for task in 0 1 2 3; do
  [ -s "$tmp/out/shard-$task.csv" ] || fail "task $task wrote nothing"
done
"$SWEEP" "${grid[@]}" >"$tmp/whole.csv" || fail "the one-process run failed"
cat "$tmp"/out/shard-{0,1,2,3}.csv | cmp - "$tmp/whole.csv" || fail "the joined shards differ from the one-process run"

# Task 2 run again alone (sbatch --array=2): Slurm tells it of an array of
# one. --shard slurm refuses; K/N from the task's id writes the same shard.
mkdir "$tmp/again"
cp "$tmp/out/shard-2.csv" "$tmp/again/expected.csv" # the refused run truncates it
bounded 60 sbatch --parsable --wait --array=2 --output="$tmp/again/slurm-%a.log" "$tmp/job.sh" >/dev/null \
  && fail "--shard slurm ran a task run again alone"
grep -q "an array of one task cannot tell its place" "$tmp/again/slurm-2.log" \
  || fail "a task run again alone was not refused with the reason: $(head -n 2 "$tmp/again/slurm-2.log")"
cat >"$tmp/again.sh" <<JOB
#!/bin/sh
exec "$SWEEP" ${grid[*]} --jobs 1 --shard "\$((SLURM_ARRAY_TASK_ID + 1))/4" > "$tmp/again/shard-\$SLURM_ARRAY_TASK_ID.csv"
JOB
chmod +x "$tmp/again.sh"
bounded 60 sbatch --parsable --wait --array=2 --output="$tmp/again/slurm-%a.log" "$tmp/again.sh" >/dev/null \
  || fail "the task run again with K/N failed: $(head -n 2 "$tmp/again/slurm-2.log")"
cmp "$tmp/again/shard-2.csv" "$tmp/again/expected.csv" || fail "task 2 run again wrote another shard"
echo "ok   job $submitted: 4 array tasks, $(($(wc -l <"$tmp/whole.csv") - 1)) grid points, joined output identical;" \
  "task 2 run again alone: refused by --shard slurm, the same shard by K/N"
