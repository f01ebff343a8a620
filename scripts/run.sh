#!/usr/bin/env bash
# Installs what is missing for the program alone, builds it (Release, without
# the tests and benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --run
bash scripts/build.sh --program
exec build/app/Zandor
