#!/usr/bin/env bash
# A run with --raster interrupted and resumed from its checkpoint draws the
# picture of a run never stopped, here with a longer --duration.
set -euo pipefail
tool=$1
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*"; cat err 2>/dev/null; exit 1; }
run=(--model random --neurons 3000 --in-degree 100 --max-delay 10 --no-progress)
"$tool" "${run[@]}" --duration 30000 --out one.h5 --raster one.png
"$tool" "${run[@]}" --duration 20000 --out k.h5 --raster k.png --checkpoint k.ck 2> err &
pid=$!
while [ ! -e k.h5.part-$pid ] && kill -0 $pid 2>/dev/null; do sleep 0.05; done
sleep 0.5; kill -INT $pid; status=0; wait $pid || status=$?
[ $status -eq 130 ] || fail "not interrupted: status $status"
"$tool" "${run[@]}" --duration 30000 --out k.h5 --raster k.png --checkpoint k.ck --resume k.ck 2> err \
  || fail "the resume with its raster"
cmp one.png k.png || fail "the resumed run's picture differs from one run's"
echo ok
