#!/usr/bin/env bash
# Configures and builds into build/ (Release), or build-asan/ with --sanitize.
# --program builds only the program, into build/ without tests and benchmarks,
# so that it needs neither GoogleTest nor Google Benchmark; a later full build
# there turns them back on. --without-qt builds into build-noqt/ with Qt
# hidden from CMake, as on a machine without it: the core, zandor-sweep, the
# Python module and their tests. Targets after --sanitize are built alone
# (scripts/soak.sh wants three).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build; extra=(); target=()
case "${1:-}" in
  --sanitize)
    dir=build-asan; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDOR_GUI=ON -DZANDOR_SANITIZE=ON -DZANDOR_BENCH=OFF)
    shift; [ $# -eq 0 ] || target=(--target "$@") ;;
  --without-qt) dir=build-noqt; extra=(-DCMAKE_BUILD_TYPE=Release -DZANDOR_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE) ;;
  --program) extra=(-DCMAKE_BUILD_TYPE=Release -DZANDOR_GUI=ON -DZANDOR_TESTS=OFF -DZANDOR_BENCH=OFF); target=(--target Zandor) ;;
  *) extra=(-DCMAKE_BUILD_TYPE=Release -DZANDOR_GUI=ON -DZANDOR_TESTS=ON -DZANDOR_BENCH=ON) ;;
esac
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" "${target[@]}"
