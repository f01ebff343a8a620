#!/usr/bin/env bash
# Builds (Release) and runs every benchmark, the Python module's among them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
for b in build/bench/bench_*; do
  echo "== $(basename "$b")"
  "$b"
done
if compgen -G "build/python/zandor/_zandor*.so" >/dev/null; then
  echo "== python_fi.py"
  PYTHONPATH=build/python /usr/bin/python3 bench/python_fi.py --tool build/sweep/zandor-sweep
fi
