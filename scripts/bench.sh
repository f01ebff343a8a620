#!/usr/bin/env bash
# Builds (Release) and runs every benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
for b in build/bench/bench_*; do
  echo "== $(basename "$b")"
  "$b"
done
