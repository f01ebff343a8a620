#!/usr/bin/env bash
# Builds (Release) and writes build/slider-sheet.png: the range slider in every
# thumb style x orientation x tick style, enlarged three times.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
QT_QPA_PLATFORM=offscreen build/tests/controls/slider_sheet build/slider-sheet.png
