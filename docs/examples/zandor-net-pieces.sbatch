#!/bin/sh
#SBATCH --job-name=zandor-net-pieces
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --time=01:00:00
#SBATCH --signal=B:TERM@120
#SBATCH --output=zandor-net-%j.log
# sbatch zandor-net-pieces.sbatch CHECKPOINT OPTION...: a long zandor-net run in
# pieces. Each piece goes on from CHECKPOINT if it is there; warned before its
# time limit, zandor-net writes it and stops, and the piece submits the next.
# The pieces after the first get these lines and SBATCH_* variables
# (SBATCH_TIMELIMIT, SBATCH_SIGNAL, ...), not options given to sbatch: set
# the limits here or there.
checkpoint=$1
shift
if [ -e "$checkpoint" ]; then
  zandor-net --jobs "${SLURM_CPUS_PER_TASK:-1}" --no-progress --checkpoint "$checkpoint" --resume "$checkpoint" "$@" &
else
  zandor-net --jobs "${SLURM_CPUS_PER_TASK:-1}" --no-progress --checkpoint "$checkpoint" "$@" &
fi
pid=$!
trap 'kill -TERM $pid' TERM
wait $pid
status=$?
while kill -0 $pid 2>/dev/null; do wait $pid; status=$?; done
if [ $status -eq 130 ]; then
  exec sbatch "$0" "$checkpoint" "$@"
fi
exit $status
