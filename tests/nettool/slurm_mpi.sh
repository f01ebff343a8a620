#!/usr/bin/env bash
# A real one-node Slurm cluster on this machine: munged, slurmctld and slurmd
# with their state, logs and sockets in a temporary folder and ports of their
# own. The README's sbatch script runs zandor-net over 2 tasks (MPI
# processes); its HDF5 file must equal the one-process run byte for byte.
# usage: slurm_mpi.sh ZANDOR_NET SBATCH_SCRIPT
# Exit 77 (skip) where the daemons cannot run here: not root, or Slurm or
# MUNGE not installed, or a daemon that will not start or a node that never
# comes up. The reason goes to standard output and, where CTest gives
# ZANDOR_SKIP_DIR, into a file there that CTest prints after its summary.
# Every wait keeps to one deadline, below CTest's timeout of 240 s; each
# client call has a timeout of its own, since one can block for seconds.
set -uo pipefail
NET=$1
SCRIPT=$2
deadline=$((SECONDS + 200))
left() { local n=$((deadline - SECONDS)); echo $((n > 0 ? n : 1)); }
skip() {
  echo "SKIP: $*"
  if [ -n "${ZANDOR_SKIP_DIR:-}" ]; then
    mkdir -p "$ZANDOR_SKIP_DIR" && echo "NetTool.SlurmTasksGiveOneProcessBytes: $*" >"$ZANDOR_SKIP_DIR/slurm-mpi"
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
command -v mpirun >/dev/null || skip "mpirun is not installed (scripts/setup.sh installs openmpi-bin)"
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

# The README's script, the network's options after it, zandor-net on the PATH;
# mpirun's leave to run as root goes to the job with the environment.
# Under AddressSanitizer, Open MPI's plugins leak at exit (see mpi.sh).
export PATH="$(dirname "$NET"):$PATH" OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
net=(--model random --neurons 3000 --in-degree 100 --max-delay 20 --seed 7 --duration 300 --out a.h5)
mkdir -p "$tmp/job" "$tmp/alone"
submitted=$(cd "$tmp/job" && bounded 120 sbatch --parsable --wait --output="$tmp/job/slurm.log" "$SCRIPT" "${net[@]}" --timing) \
  || fail "the job did not finish cleanly (sbatch: $submitted): $(head -n 5 "$tmp/job/slurm.log" 2>/dev/null)"
[ -s "$tmp/job/a.h5" ] || fail "the job wrote no a.h5: $(head -n 5 "$tmp/job/slurm.log")"
(cd "$tmp/alone" && ASAN_OPTIONS=${ASAN_OPTIONS%detect_leaks=0} "$NET" "${net[@]}" --jobs 1) || fail "the one-process run failed"
grep -q "zandor-net: 2 processes:" "$tmp/job/slurm.log" || fail "the job did not run 2 processes: $(head -n 5 "$tmp/job/slurm.log")"
cmp "$tmp/job/a.h5" "$tmp/alone/a.h5" || fail "the 2 tasks' file differs from the one-process run"
echo "ok   job $submitted: 2 tasks wrote the one-process run's $(stat -c %s "$tmp/alone/a.h5") bytes"
