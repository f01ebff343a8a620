#!/usr/bin/env bash
# On a real one-node Slurm cluster (tests/common/slurm-cluster.sh), the
# README's script that runs a long zandor-net run in pieces: each piece is
# warned before its time limit, checkpoints, and submits the next, which
# resumes. The chain must run more than one job, each interrupted piece
# further than the one before, and end with the datasets of the same run
# done in one go, byte for byte.
# usage: slurm_pieces.sh ZANDOR_NET SBATCH_SCRIPT
# Exit 77 (skip) with the reason where the cluster cannot run here.
set -uo pipefail
NET=$(realpath "$1")
SCRIPT=$(realpath "$2")
py=/usr/bin/python3
. "$(dirname "${BASH_SOURCE[0]}")/../common/slurm-cluster.sh"
slurm_test NetTool.SlurmPiecesResumeToOneRunsBytes 260
$py -c 'import h5py, numpy' 2>/dev/null || skip "Debian's python3-h5py is not installed"
slurm_cluster

# slurmctld looks at time limits every 30 s and sends the warning at the
# first look less than 30 s before it is due: a 1-minute limit warned 25 s
# ahead is due at 35 s, so the warning comes at the first look from 5 s on,
# 5 to 35 s into the first piece and about 30 s into each one after, which
# starts just after a look. The environment, not sbatch's options, carries
# the limits, so that the submission in each piece, which passes none, gets
# them too.
export SBATCH_TIMELIMIT=1 SBATCH_SIGNAL=B:TERM@25 PATH="$(dirname "$NET"):$PATH"
# Weights updated every ms: the run works hard and writes little. Its length
# is measured here in CPU time, which load does not shorten, for about 45 s
# in one go: 2 or 3 pieces, more on a busy machine.
run=(--model spnet --stdp-every 1 --snapshot-every 10)
mkdir -p "$tmp/job" "$tmp/alone" "$tmp/measure"
cpu=$( { TIMEFORMAT='%3U %3S'; time (cd "$tmp/measure" &&
  "$NET" "${run[@]}" --jobs 1 --no-progress --duration 5000 --out m.h5 >/dev/null 2>&1); } 2>&1) \
  || fail "the measuring run failed"
user=${cpu% *} sys=${cpu#* }
ms=$((5000 * 45000 / (10#${user/./} + 10#${sys/./} + 1) / 1000 * 1000))
[ $ms -lt 20000 ] && ms=20000
run+=(--duration $ms)

first=$(cd "$tmp/job" && bounded 30 sbatch --parsable "$SCRIPT" run.ck "${run[@]}" --out pieces.h5) \
  || fail "sbatch refused the script: $first"
# The run in one go meanwhile, on the other core.
(cd "$tmp/alone" && "$NET" "${run[@]}" --jobs 1 --no-progress --out pieces.h5) &
alone=$!
# The chain ends when no job is left: each piece submits the next before it ends.
while :; do
  if jobs=$(bounded 10 squeue -h -o %i); then [ -z "$jobs" ] && break; fi
  [ "$(left)" -gt 1 ] || fail "the chain did not end in time: jobs $jobs; $(tail -n 3 "$tmp"/job/*.log)"
  sleep 1
done
wait $alone || fail "the run in one go failed"

logs=$(cd "$tmp/job" && ls zandor-net-*.log | sort -t- -k3 -n)
pieces=$(echo "$logs" | wc -l)
[ "$pieces" -gt 1 ] || fail "one job ran the whole run ($ms ms): $(cat "$tmp"/job/*.log)"
[ -s "$tmp/job/pieces.h5" ] || fail "the chain wrote no pieces.h5: $(tail -n 3 "$tmp"/job/*.log)"
# Every piece but the last was interrupted and kept its checkpoint, each
# further on than the one before.
at=-1
for log in $(echo "$logs" | head -n -1); do
  line=$(grep -o "interrupted at [0-9]* ms; go on with --resume run.ck" "$tmp/job/$log") \
    || fail "$log: not interrupted with a checkpoint: $(cat "$tmp/job/$log")"
  now=$(echo "$line" | cut -d' ' -f3)
  [ "$now" -gt "$at" ] || fail "$log: interrupted at $now ms, not past the piece before ($at ms)"
  at=$now
done
$py - "$tmp/job/pieces.h5" "$tmp/alone/pieces.h5" <<'PY' || fail "the pieces' datasets differ from the run in one go"
import sys, h5py
def datasets(path):
    out = {}
    with h5py.File(path, "r") as f:
        f.visititems(lambda n, o: out.__setitem__(n, o[()]) if isinstance(o, h5py.Dataset) else None)
    return out
a, b = datasets(sys.argv[1]), datasets(sys.argv[2])
assert sorted(a) == sorted(b), (sorted(a), sorted(b))
for k in a:
    assert a[k].dtype == b[k].dtype and a[k].shape == b[k].shape and a[k].tobytes() == b[k].tobytes(), k
PY
echo "ok   job $first and $((pieces - 1)) more: $ms ms in $pieces pieces, the datasets of the run in one go"
