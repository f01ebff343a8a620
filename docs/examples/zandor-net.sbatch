#!/bin/sh
# zandor-net spread over Slurm's tasks: one MPI process per task, threads per
# task from --cpus-per-task. Submit with the network's options after the script:
#   sbatch docs/examples/zandor-net.sbatch --model random --neurons 200000 \
#     --in-degree 1000 --max-delay 20 --seed 7 --duration 1000 --out a.h5
# The output is the same bytes as one process's, whatever --ntasks.
#SBATCH --job-name=zandor-net
#SBATCH --ntasks=2
#SBATCH --cpus-per-task=1
#SBATCH --output=zandor-net-%j.log
# mpirun takes the tasks from Slurm; `srun --mpi=pmix zandor-net "$@"` does
# the same where Slurm was built with PMIx.
exec mpirun --bind-to none zandor-net --jobs "${SLURM_CPUS_PER_TASK:-1}" --no-progress "$@"
