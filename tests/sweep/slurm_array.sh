#!/usr/bin/env bash
# A real one-node Slurm cluster on this machine: munged, slurmctld and slurmd
# with their state, logs and sockets in a temporary folder and ports of their
# own. A job array of four tasks runs one shard each of a grid; the joined
# outputs must equal the one-process run byte for byte.
# usage: slurm_array.sh ZANDOR_SWEEP
# Exit 77 (skip) where the daemons cannot run here: not root, or Slurm or
# MUNGE not installed, or a daemon that will not start.
set -uo pipefail
SWEEP=$1
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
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
munged --force --socket="$tmp/munge.sock" --pid-file="$tmp/munged.pid" --log-file="$tmp/munged.log" \
  --seed-file="$tmp/munge.seed" >/dev/null 2>&1 || skip "munged does not start: $(tail -n 1 "$tmp/munged.log" 2>/dev/null)"
for _ in $(seq 50); do [ -S "$tmp/munge.sock" ] && break; sleep 0.1; done
munge -n -S "$tmp/munge.sock" | unmunge -S "$tmp/munge.sock" >/dev/null 2>&1 || skip "munge credentials do not round-trip"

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
slurmctld -f "$SLURM_CONF" || skip "slurmctld does not start: $(tail -n 2 "$tmp/slurmctld.log" 2>/dev/null)"
slurmd -f "$SLURM_CONF" || skip "slurmd does not start: $(tail -n 2 "$tmp/slurmd.log" 2>/dev/null)"
idle=0
for _ in $(seq 150); do
  sinfo -h -o %t 2>/dev/null | grep -q idle && { idle=1; break; }
  sleep 0.2
done
[ $idle -eq 1 ] || skip "the node did not come up idle in 30 s: $(sinfo -h 2>&1 | head -n 1); $(tail -n 2 "$tmp/slurmd.log")"

grid=(--cell IB --grid a=0.01:0.03:0.005 --grid current=300:900:50 --dt 0.5)
cat >"$tmp/job.sh" <<JOB
#!/bin/sh
exec "$SWEEP" ${grid[*]} --jobs 1 --shard slurm > "$tmp/out/shard-\$SLURM_ARRAY_TASK_ID.csv"
JOB
chmod +x "$tmp/job.sh"
submitted=$(timeout 120 sbatch --parsable --wait --array=0-3 --output="$tmp/out/slurm-%A_%a.log" "$tmp/job.sh") \
  || fail "the array job did not finish cleanly (sbatch: $submitted): $(cat "$tmp"/out/*.log 2>/dev/null | head -n 5)"
for task in 0 1 2 3; do
  [ -s "$tmp/out/shard-$task.csv" ] || fail "task $task wrote nothing"
done
"$SWEEP" "${grid[@]}" >"$tmp/whole.csv" || fail "the one-process run failed"
cat "$tmp"/out/shard-{0,1,2,3}.csv | cmp - "$tmp/whole.csv" || fail "the joined shards differ from the one-process run"
echo "ok   job $submitted: 4 array tasks, $(($(wc -l <"$tmp/whole.csv") - 1)) grid points, joined output identical"
