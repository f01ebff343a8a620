#!/usr/bin/env bash
# zandor-net's HDF5 file read back with h5py: the CSV's spikes, the same bytes
# every run, the traces; Ctrl-C and a failed write leave no file, and Ctrl-C
# stops a build.
set -euo pipefail
tool=$1
py=/usr/bin/python3
if ! $py -c 'import h5py, numpy' 2>/dev/null; then
  echo "skip: Debian's python3-h5py is not installed"; exit 77
fi
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

args=(--model random --neurons 2000 --in-degree 100 --max-delay 4 --seed 9 --duration 500 --jobs 2)
"$tool" "${args[@]}" > "$dir/s.csv"
"$tool" "${args[@]}" --out "$dir/a.h5" --record v,u --of 3,1999 > "$dir/none.txt"
mv "$dir/a.h5" "$dir/b.h5"
"$tool" "${args[@]}" --out "$dir/a.h5" --record v,u --of 3,1999
[ -s "$dir/none.txt" ] && fail "--out wrote to standard output"
cmp "$dir/a.h5" "$dir/b.h5" || fail "two runs gave different HDF5 bytes"
ls "$dir" | grep -q part && fail "a part file was left"

$py - "$dir" <<'PY' || fail "the HDF5 file does not hold the CSV's spikes"
import sys, h5py, numpy as np
d = sys.argv[1]
csv = np.loadtxt(d + "/s.csv", delimiter=",", skiprows=1, dtype=np.int64)
with h5py.File(d + "/a.h5", "r") as f:
    t, n = f["t_ms"][:], f["neuron"][:]
    assert f["t_ms"].chunks and f["t_ms"].compression == "gzip", "not chunked and compressed"
    assert np.array_equal(t, csv[:, 0]) and np.array_equal(n, csv[:, 1]), "spikes differ"
    a = f.attrs
    assert a["model"] == "random" and a["seed"] == 9 and a["neurons"] == 2000 and a["duration_ms"] == 500, dict(a)
    assert a["synapses"] == 200000 and a["version"] and "--seed 9" in a["command_line"], dict(a)
    v, u = f["v"][:], f["u"][:]
    assert v.shape == (500, 2) and u.shape == (500, 2), v.shape
    assert list(f["recorded_neurons"][:]) == [3, 1999]
    assert v[0, 0] == -65 and u[0, 0] == -13
    # A recorded neuron's spikes are the steps where its v reached 30.
    assert np.array_equal(np.nonzero(v[:, 0] >= 30)[0], t[n == 3]), "v and the spikes disagree"
PY

# Ctrl-C: no file under the final name, and no part beside it.
"$tool" --model random --neurons 100000 --in-degree 100 --duration 100000000 --out "$dir/c.h5" --jobs 1 &
pid=$!
for _ in $(seq 100); do ls "$dir" | grep -q 'c.h5.part' && break; sleep 0.1; done
sleep 0.3
kill -INT $pid
status=0; wait $pid || status=$?
[ $status -ne 0 ] || fail "an interrupted run exited 0"
[ -e "$dir/c.h5" ] && fail "an interrupted run left c.h5"
ls "$dir" | grep -q part && fail "an interrupted run left its part file"

# Ctrl-C while a large network is built (some 15 s on one thread here):
# the build stops there, with the interruption's line and exit 130.
"$tool" --model random --neurons 1000000 --in-degree 60 --duration 1 --jobs 1 >/dev/null 2>"$dir/build.err" &
pid=$!
sleep 0.5
kill -INT $pid
status=0; wait $pid || status=$?
[ $status -eq 130 ] || fail "Ctrl-C while building exited $status"
[ "$(cat "$dir/build.err")" = "zandor-net: interrupted while building the network" ] \
  || fail "Ctrl-C did not stop the build: $(cat "$dir/build.err")"

# On a terminal, a run past a second shows its progress on one line; with
# --no-progress, or when standard error is not a terminal, it does not.
if command -v script >/dev/null; then
  long=(--model random --neurons 50000 --in-degree 100 --duration 5000 --jobs 1 --out "$dir/p.h5")
  script -qec "$(printf '%q ' "$tool" "${long[@]}")" /dev/null > "$dir/tty.txt"
  grep -aq 'zandor-net: [0-9]* of 5000 ms, [0-9]* spikes, [0-9.]* Hz' "$dir/tty.txt" \
    || fail "no progress line on a terminal: $(head -c 300 "$dir/tty.txt")"
  script -qec "$(printf '%q ' "$tool" "${long[@]}" --no-progress)" /dev/null > "$dir/tty.txt"
  [ ! -s "$dir/tty.txt" ] || fail "--no-progress still printed: $(head -c 300 "$dir/tty.txt")"
  "$tool" "${long[@]}" 2> "$dir/err.txt"
  [ ! -s "$dir/err.txt" ] || fail "progress on a file: $(head -c 300 "$dir/err.txt")"
fi

# A full disk: exit 1, nothing under the final name.
if [ -w /dev/full ]; then
  status=0; "$tool" --duration 3000 > /dev/full 2> "$dir/err" || status=$?
  [ $status -eq 1 ] || fail "a failed write gave $status"
  [ "$(wc -l < "$dir/err")" -eq 1 ] || fail "more than one line on a failed write"
fi
echo "ok"
