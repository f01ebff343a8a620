#!/usr/bin/env bash
# What a crash, a full disk or a failed write leaves: killed (SIGKILL) at any
# moment between checkpoints, a run resumes to the datasets of a run never
# stopped; a failed resume, a failed checkpoint or a resume's Ctrl-C leaves
# the last checkpoint resumable; a full disk is one line and exit 1; a
# checkpoint that is a folder or a device is refused at once; an interrupted
# CSV ends with a whole row; a closed standard output is said.
set -euo pipefail
tool=$1
py=/usr/bin/python3
if ! $py -c 'import h5py, numpy' 2>/dev/null; then
  echo "skip: Debian's python3-h5py is not installed"; exit 77
fi
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*"; [ -e err ] && cat err; exit 1; }
# Whether two files hold the same datasets, byte for byte.
same() {
  $py - "$1" "$2" <<'PY'
import sys, h5py
def datasets(path):
    out = {}
    with h5py.File(path, "r") as f:
        f.visititems(lambda n, o: out.__setitem__(n, o[()]) if isinstance(o, h5py.Dataset) else None)
    return out
a, b = (datasets(p) for p in sys.argv[1:3])
assert sorted(a) == sorted(b), (sorted(a), sorted(b))
for k in a:
    assert a[k].shape == b[k].shape and a[k].tobytes() == b[k].tobytes(), k
PY
}
# A full disk, for this process and what it starts: writes past the size fail.
full() { (trap '' XFSZ; ulimit -f "$1"; shift; "$@"); }
parts() { ls | grep -c 'part' || true; }

# Learning, recorded traces and delays up to 20 ms: every kind of dataset.
run=(--model random --neurons 4000 --in-degree 50 --max-delay 20 --stdp --snapshot-every 2
     --record v --of 0,3999 --duration 30000 --no-progress)
"$tool" "${run[@]}" --out one.h5

# 1. SIGKILL at random moments after a checkpoint; each time the resume
# starts over from the last one.
kills=0
while [ $kills -lt 3 ]; do
  resume=(); [ -e k.ck ] && resume=(--resume k.ck)
  before=$(stat -c %Y.%s k.ck 2>/dev/null || echo none)
  "$tool" "${run[@]}" --out k.h5 --checkpoint k.ck --checkpoint-every 0.01 "${resume[@]}" 2> err &
  pid=$!
  while kill -0 $pid 2>/dev/null && [ "$(stat -c %Y.%s k.ck 2>/dev/null || echo none)" = "$before" ]; do
    sleep 0.05
  done
  sleep "0.$((RANDOM % 8))$((RANDOM % 10))"
  kill -KILL $pid 2>/dev/null || true
  status=0; wait $pid 2>/dev/null || status=$?
  [ $status -eq 0 ] && break
  [ $status -eq 137 ] || fail "status $status"
  kills=$((kills + 1))
done
[ $kills -ge 1 ] || fail "the run ended before it could be killed"
[ -e k.h5 ] || "$tool" "${run[@]}" --out k.h5 --checkpoint k.ck --resume k.ck 2> err || fail "the last resume"
echo "killed $kills times"
[ "$(parts)" = 0 ] || fail "a partial file was left: $(ls)"
same one.h5 k.h5 || fail "killed and resumed, the datasets differ from one run's"

# 2. A resume that fails (its disk full) keeps what the next one needs; so
# does a resume's Ctrl-C without --checkpoint: it checkpoints where it came
# from. The output is spelt another way each time.
rm -f k.h5 k.ck
"$tool" "${run[@]}" --out k.h5 --checkpoint k.ck 2> err &
pid=$!
while [ ! -e k.h5.part-$pid ] && kill -0 $pid 2>/dev/null; do sleep 0.05; done
sleep 0.5; kill -INT $pid; status=0; wait $pid || status=$?
[ $status -eq 130 ] || fail "interrupted: status $status"
size=$(stat -c %s k.h5.part-*)
status=0; full $(( size / 1024 + 64 )) "$tool" "${run[@]}" --out ./k.h5 --resume k.ck 2> err || status=$?
[ $status -eq 1 ] || fail "a resume on a full disk: status $status"
[ "$(wc -l < err)" = 1 ] && grep -q "go on with --resume k.ck" err || fail "said: $(cat err)"
"$tool" "${run[@]}" --out "$dir/k.h5" --resume k.ck 2> err &
pid=$!
sleep 1; kill -INT $pid; status=0; wait $pid || status=$?
[ $status -eq 130 ] || [ $status -eq 0 ] || fail "a resume interrupted: status $status"
[ -e k.h5 ] || "$tool" "${run[@]}" --out k.h5 --resume k.ck 2> err || fail "resumed after all that"
same one.h5 k.h5 || fail "resumed after a failed resume, the datasets differ"
[ "$(parts)" = 0 ] || fail "a partial file was left: $(ls)"

# 3. A checkpoint that cannot be written (here a folder in its way) does not
# stop the run, and the last one written stays good.
rm -f k.h5 k.ck
"$tool" "${run[@]}" --out k.h5 --checkpoint k.ck --checkpoint-every 0.01 2> err &
pid=$!
while [ ! -e k.ck ] && kill -0 $pid 2>/dev/null; do sleep 0.05; done
mkdir k.ck.part-$pid
wait $pid || fail "a failed checkpoint stopped the run"
grep -q "going on; the checkpoint at [0-9]* ms stays" err || fail "said: $(cat err)"
same one.h5 k.h5 || fail "the run that went on differs"
rmdir k.ck.part-$pid
rm -f k.h5 k.ck
"$tool" "${run[@]}" --out k.h5 --checkpoint k.ck --checkpoint-every 0.01 2> err &
pid=$!
while [ ! -e k.ck ] && kill -0 $pid 2>/dev/null; do sleep 0.05; done
mkdir k.ck.part-$pid
kill -INT $pid; status=0; wait $pid || status=$?
[ $status -eq 130 ] || fail "interrupted with a checkpoint in the way: status $status"
grep -q "the checkpoint at [0-9]* ms stays: go on with --resume k.ck" err || fail "said: $(cat err)"
"$tool" "${run[@]}" --out k.h5 --checkpoint k.ck --resume k.ck 2> err || fail "resumed the checkpoint that stayed"
same one.h5 k.h5 || fail "resumed from the checkpoint that stayed, the datasets differ"
rmdir k.ck.part-$pid

# 4. A full disk without checkpoints: one line, exit 1, nothing left.
for limit in 1 200; do
  status=0; full $limit "$tool" "${run[@]}" --out f.h5 2> err || status=$?
  [ $status -eq 1 ] || fail "--out on a full disk ($limit KiB): status $status"
  [ "$(wc -l < err)" = 1 ] && grep -q "cannot write f.h5.part-[0-9]*: File too large" err || fail "said: $(cat err)"
  [ "$(parts)" = 0 ] && [ ! -e f.h5 ] || fail "a full disk left: $(ls)"
done

# 5. Checkpoints that are no files, or that could never be written: refused
# in one line, exit 2, at once.
rm -f k.h5 k.ck
mkdir folder
for bad in "--resume folder" "--resume /dev/zero" "--resume missing.ck" "--checkpoint nowhere/k.ck"; do
  status=0; timeout 20 "$tool" "${run[@]}" --out k.h5 $bad 2> err || status=$?
  [ $status -eq 2 ] && [ "$(wc -l < err)" = 1 ] || fail "$bad: status $status"
done
[ ! -e k.h5 ] && [ "$(parts)" = 0 ] || fail "a refused run left $(ls)"
# 6. Ctrl-C while standard output is a full pipe: the CSV ends with a whole row.
for _ in 1 2; do
  { "$tool" --model random --neurons 5000 --duration 100000 --no-progress 2>/dev/null & echo $! > pid; wait; } \
    | { sleep 1; kill -INT "$(cat pid)"; sleep 0.3; cat > out.csv; }
  [ "$(tail -c 1 out.csv | od -An -c | tr -d ' ')" = '\n' ] && tail -n 1 out.csv | grep -qx '[0-9]*,[0-9]*' \
    || fail "an interrupted CSV ends with a torn row: $(tail -c 20 out.csv | od -c)"
done
# 7. Help, version and the dry run to a closed or full standard output.
for args in --help --version --dry-run; do
  for to in '>&-' '>/dev/full'; do
    status=0; eval "\"\$tool\" $args $to" 2> err || status=$?
    [ $status -eq 1 ] && grep -qx "zandor-net: cannot write to standard output: .*" err \
      || fail "$args $to: status $status"
  done
done
echo ok
