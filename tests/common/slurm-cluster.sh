# Sourced by the tests that run jobs on a real one-node Slurm cluster on this
# machine: munged, slurmctld and slurmd with their state, logs and sockets in
# a temporary folder ($tmp, gone on exit) and ports of their own.
#   slurm_test NAME SECONDS   first: NAME heads the skip reason; every wait
#                             keeps to a deadline SECONDS away, below CTest's
#                             timeout
#   slurm_cluster [LINE...]   starts the daemons, LINEs added to slurm.conf,
#                             and waits for the node to be idle
# Exit 77 (skip) where the daemons cannot run here: not root, or Slurm or
# MUNGE not installed, or a daemon that will not start or a node that never
# comes up. The reason goes to standard output and, where CTest gives
# ZANDOR_SKIP_DIR, into a file there named after the test, which CTest prints
# after its summary. Each client call has a timeout of its own (bounded),
# since one can block for seconds.

slurm_test() {
  slurm_test_name=$1
  deadline=$((SECONDS + $2))
}
left() { local n=$((deadline - SECONDS)); echo $((n > 0 ? n : 1)); }
skip() {
  echo "SKIP: $*"
  if [ -n "${ZANDOR_SKIP_DIR:-}" ]; then
    mkdir -p "$ZANDOR_SKIP_DIR" && echo "$slurm_test_name: $*" >"$ZANDOR_SKIP_DIR/$slurm_test_name"
  fi
  exit 77
}
fail() { echo "FAIL: $*" >&2; exit 1; }
# A client call bounded by t seconds and by the deadline.
bounded() { local t=$1; shift; [ "$(left)" -lt "$t" ] && t=$(left); timeout -k 2 "$t" "$@"; }
# One line of a log, for a reason.
lastline() { tail -n 2 "$1" 2>/dev/null | tr '\n' ' '; }

slurm_stop() {
  local pid alive
  for pid in "$tmp"/slurmd.pid "$tmp"/slurmctld.pid "$tmp"/munged.pid; do
    [ -s "$pid" ] && kill "$(cat "$pid" 2>/dev/null)" 2>/dev/null
  done
  # Bounded: a daemon that will not go is killed.
  for _ in $(seq 50); do
    alive=0
    for pid in "$tmp"/*.pid; do [ -s "$pid" ] && kill -0 "$(cat "$pid" 2>/dev/null)" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  for pid in "$tmp"/*.pid; do [ -s "$pid" ] && kill -9 "$(cat "$pid" 2>/dev/null)" 2>/dev/null; done
  rm -rf "$tmp"
}

slurm_cluster() {
  [ "$(id -u)" -eq 0 ] || skip "the daemons run as root here; this is uid $(id -u)"
  local tool
  for tool in munged slurmctld slurmd sbatch squeue sinfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs slurm-wlm and munge)"
  done
  [ -r /etc/munge/munge.key ] || skip "no /etc/munge/munge.key"

  tmp=$(mktemp -d /tmp/zandor-slurm.XXXXXX)
  chmod 755 "$tmp"
  trap slurm_stop EXIT

  # MUNGE on a socket of its own, so that a munged the machine runs is left alone.
  bounded 20 munged --force --socket="$tmp/munge.sock" --pid-file="$tmp/munged.pid" --log-file="$tmp/munged.log" \
    --seed-file="$tmp/munge.seed" >/dev/null 2>&1 || skip "munged does not start: $(tail -n 1 "$tmp/munged.log" 2>/dev/null)"
  local until5=$((SECONDS + 5))
  until [ -S "$tmp/munge.sock" ] || [ $SECONDS -ge $until5 ]; do sleep 0.1; done
  bounded 10 munge -n -S "$tmp/munge.sock" | bounded 10 unmunge -S "$tmp/munge.sock" >/dev/null 2>&1 \
    || skip "munge credentials do not round-trip"

  local host port
  host=$(hostname -s)
  # Free ports near the default ones, so that two runs on one machine do not meet.
  port=$((20000 + RANDOM % 20000))
  mkdir -p "$tmp/state" "$tmp/spool"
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
  [ $# -gt 0 ] && printf '%s\n' "$@" >>"$tmp/slurm.conf"
  export SLURM_CONF=$tmp/slurm.conf
  bounded 30 slurmctld -f "$SLURM_CONF" || skip "slurmctld does not start: $(lastline "$tmp/slurmctld.log")"
  bounded 30 slurmd -f "$SLURM_CONF" || skip "slurmd does not start: $(lastline "$tmp/slurmd.log")"
  local idle=0 upBy=$((SECONDS + 40))
  while [ $SECONDS -lt $upBy ] && [ "$(left)" -gt 1 ]; do
    bounded 5 sinfo -h -o %t 2>/dev/null | grep -q idle && { idle=1; break; }
    sleep 0.2
  done
  [ $idle -eq 1 ] || skip "the node did not come up idle in 40 s: $(bounded 5 sinfo -h 2>&1 | head -n 1); $(lastline "$tmp/slurmd.log")"
}
