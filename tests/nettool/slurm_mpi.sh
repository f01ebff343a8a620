#!/usr/bin/env bash
# On a real one-node Slurm cluster (tests/common/slurm-cluster.sh), the
# README's sbatch script runs zandor-net over 2 tasks (MPI processes); its
# HDF5 file must equal the one-process run byte for byte.
# usage: slurm_mpi.sh ZANDOR_NET SBATCH_SCRIPT
# Exit 77 (skip) with the reason where the cluster cannot run here.
set -uo pipefail
NET=$1
SCRIPT=$2
. "$(dirname "${BASH_SOURCE[0]}")/../common/slurm-cluster.sh"
slurm_test NetTool.SlurmTasksGiveOneProcessBytes 200
command -v mpirun >/dev/null || skip "mpirun is not installed (scripts/setup.sh installs openmpi-bin)"
slurm_cluster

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
