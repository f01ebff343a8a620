#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# --sanitize builds and runs it under AddressSanitizer and UBSan instead;
# --without-qt builds and runs the Qt-free part alone, with Qt hidden.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh "$@"
case "${1:-}" in
  --sanitize) dir=build-asan ;;
  --without-qt) dir=build-noqt ;;
  *) dir=build ;;
esac
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir "$dir" --output-on-failure -j2
