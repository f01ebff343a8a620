#!/usr/bin/env bash
# On a real one-node Slurm cluster (tests/common/slurm-cluster.sh), a job
# array of four tasks runs one shard each of a grid; the joined outputs must
# equal the one-process run byte for byte. One task run again alone keeps its
# shard with an explicit K/N, and --shard slurm refuses it.
# usage: slurm_array.sh ZANDOR_SWEEP
# Exit 77 (skip) with the reason where the cluster cannot run here.
set -uo pipefail
SWEEP=$1
. "$(dirname "${BASH_SOURCE[0]}")/../common/slurm-cluster.sh"
slurm_test SweepGrid.SlurmArrayJoinsIntoTheWholeGrid 200
slurm_cluster
mkdir -p "$tmp/out"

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
