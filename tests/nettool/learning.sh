#!/usr/bin/env bash
# A learning network interrupted (Ctrl-C) and resumed from its checkpoint,
# on two threads then one, gives the same spikes, updates, snapshots and
# weights as one run; a random network with --stdp learns too.
set -euo pipefail
tool=$1
py=/usr/bin/python3
if ! $py -c 'import h5py, numpy' 2>/dev/null; then
  echo "skip: Debian's python3-h5py is not installed"; exit 77
fi
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# Whether one.h5 and pieces.h5 hold the same datasets, byte for byte.
same() {
  $py - "$dir" <<'PY'
import sys, h5py
def datasets(path):
    out = {}
    with h5py.File(path, "r") as f:
        f.visititems(lambda n, o: out.__setitem__(n, o[()]) if isinstance(o, h5py.Dataset) else None)
    return out
a, b = (datasets(sys.argv[1] + name) for name in ("/one.h5", "/pieces.h5"))
assert sorted(a) == sorted(b), (sorted(a), sorted(b))
for k in a:
    assert a[k].shape == b[k].shape and a[k].tobytes() == b[k].tobytes(), k
PY
}
run=(--model spnet --duration 120000 --snapshot-every 10 --no-progress)

started=$(date +%s%N)
"$tool" "${run[@]}" --jobs 1 --out "$dir/one.h5"
took=$(( ($(date +%s%N) - started) / 1000000 ))

# Each piece is stopped somewhere in its first half, as long as the whole
# run took here; one that ends first before any was stopped starts over.
interrupted=0 at=
mkdir "$dir/first"
for attempt in $(seq 12); do
  resume=(); [ -e "$dir/c.ck" ] && resume=(--resume "$dir/c.ck")
  jobs=$(( attempt % 2 + 1 ))
  "$tool" "${run[@]}" --jobs $jobs --out "$dir/pieces.h5" --checkpoint "$dir/c.ck" "${resume[@]}" 2> "$dir/err" &
  pid=$!
  ms=$(( took * (10 + RANDOM % 40) / 100 ))
  sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
  kill -INT $pid 2>/dev/null || true
  status=0; wait $pid || status=$?
  if [ $status -eq 0 ]; then
    [ $interrupted -ge 1 ] && break
    rm -f "$dir/pieces.h5"; continue
  fi
  [ $status -eq 130 ] || fail "attempt $attempt: status $status: $(cat "$dir/err")"
  # Stopped before its first step: nothing to go on from, the next starts again.
  grep -q "interrupted while building the network" "$dir/err" && continue
  grep -q "interrupted at [0-9]* ms; go on with --resume $dir/c.ck" "$dir/err" || fail "said: $(cat "$dir/err")"
  now=$(grep -o 'interrupted at [0-9]*' "$dir/err" | cut -d' ' -f3)
  if [ -z "$at" ] && [ "$now" -gt 0 ]; then
    at=$now
    cp "$dir/c.ck" "$dir"/pieces.h5.part-* "$dir/first/"
  fi
  interrupted=$((interrupted + 1))
done
[ -n "$at" ] || fail "no run was interrupted past its start"
if [ ! -e "$dir/pieces.h5" ]; then
  "$tool" "${run[@]}" --jobs 2 --out "$dir/pieces.h5" --checkpoint "$dir/c.ck" --resume "$dir/c.ck"
fi
echo "interrupted $interrupted times, first at $at ms"
ls "$dir" | grep -q part && fail "a partial file was left: $(ls "$dir")"

same || fail "the pieces' file differs from one run's"
$py - "$dir" <<'PY'
import sys, h5py, numpy as np
d = sys.argv[1]
with h5py.File(d + "/one.h5", "r") as f:
    a = {k: f[k][()] for k in ("snapshots/weight", "updates/t_ms", "synapses/plastic", "synapses/weight")}
assert a["snapshots/weight"].shape == (13, 80000), a["snapshots/weight"].shape
assert np.all(a["snapshots/weight"][0] == 6)
assert a["updates/t_ms"].tolist() == list(range(1000, 120001, 1000))
plastic = a["synapses/plastic"] == 1
assert np.array_equal(a["snapshots/weight"][-1], a["synapses/weight"][plastic])
assert np.all(a["synapses/weight"][~plastic] == -5)
PY

# A run stopped at its very end still goes on from its checkpoint: resumed
# with the duration it stood at, it finishes the file a run of that
# duration writes.
rm -f "$dir/pieces.h5" "$dir/one.h5"
cp "$dir"/first/* "$dir/"
"$tool" "${run[@]}" --duration $at --out "$dir/pieces.h5" --checkpoint "$dir/c.ck" --resume "$dir/c.ck" \
  || fail "a checkpoint at the end of --duration $at was not resumed"
"$tool" "${run[@]}" --duration $at --out "$dir/one.h5"
same || fail "resumed at its end, the file differs from one run's"

# Random network from the model, and from files with a plastic column.
"$tool" --model random --neurons 1000 --in-degree 50 --max-delay 5 --stdp --duration 3000 --out "$dir/r.h5" \
  --snapshot-every 1 --no-progress
printf 'a,b,c,d,v0\n0.02,0.2,-65,8,30\n0.02,0.2,-65,8,-65\n0.02,0.2,-65,8,-65\n' > "$dir/cells.csv"
printf 'pre,post,weight,delay_ms,plastic\n0,1,5,3,1\n0,2,5,3,0\n' > "$dir/edges.csv"
"$tool" --cells "$dir/cells.csv" --edges "$dir/edges.csv" --stdp --duration 1000 --out "$dir/f.h5" --no-progress
$py - "$dir" <<'PY'
import sys, h5py, numpy as np
d = sys.argv[1]
with h5py.File(d + "/r.h5", "r") as f:
    pre, w, plastic = f["synapses/pre"][()], f["synapses/weight"][()], f["synapses/plastic"][()] == 1
    assert np.array_equal(plastic, pre < 800)
    assert f["snapshots/weight"].shape == (4, plastic.sum())
    assert not np.array_equal(f["snapshots/weight"][0], f["snapshots/weight"][-1]), "nothing learned"
with h5py.File(d + "/f.h5", "r") as f:
    # No spike reaches a target that fires: only the drift moves the plastic one.
    assert f["synapses/plastic"][()].tolist() == [1, 0]
    assert np.allclose(f["synapses/weight"][()], [5.01, 5]), f["synapses/weight"][()]
PY
echo "ok"
