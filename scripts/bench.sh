#!/usr/bin/env bash
# Builds (Release) and runs every benchmark, the Python module's among them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The network benchmark's peer, Brian2: the benchmark's need, not the program's.
if ! dpkg-query -W -f='${Status}' python3-brian 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends python3-brian
fi
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
for b in build/bench/bench_* build/bench/net/bench_*; do
  echo "== $(basename "$b")"
  "$b"
done
if compgen -G "build/python/zandor*.so" >/dev/null; then
  echo "== python_fi.py"
  PYTHONPATH=build/python /usr/bin/python3 bench/python_fi.py --tool build/sweep/zandor-sweep
fi
