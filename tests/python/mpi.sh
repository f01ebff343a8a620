#!/usr/bin/env bash
# zandor.network(comm=MPI.COMM_WORLD) under mpirun -np 1, 2 and 3: the same
# arrays as one process, and a failure on one process raised on all
# (mpi_network.py, on every process). Each launch is bounded: a process left
# waiting fails the test.
# usage: mpi.sh PYTHON
set -uo pipefail
python=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v mpirun >/dev/null || { echo "skip: mpirun is not installed (scripts/setup.sh installs openmpi-bin)"; exit 77; }
"$python" -c 'import mpi4py' 2>/dev/null \
  || { echo "skip: $python has no mpi4py (scripts/setup.sh installs python3-mpi4py)"; exit 77; }
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_rmaps_base_oversubscribe=1
# The sanitized module's runtime goes to the Python processes, not to mpirun.
preload=${LD_PRELOAD:-}
unset LD_PRELOAD
mpi() {
  local np=$1; shift
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    timeout -k 2 120 mpirun --oversubscribe ${preload:+-x "LD_PRELOAD=$preload"} -np "$np" "$@"
}
mpi 1 true 2>/dev/null || { echo "skip: mpirun cannot start a process here: $(mpi 1 true 2>&1 | head -n 1)"; exit 77; }
for np in 1 2 3; do
  mpi "$np" "$python" "$here/mpi_network.py" || { echo "FAIL: mpirun -np $np"; exit 1; }
done
