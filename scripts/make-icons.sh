#!/usr/bin/env bash
# Redraws the application icon in data/icons/ (an SVG and PNGs at 16 to 256
# pixels) from scripts/icon/MakeIcon.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
id=io.github.zandor.Zandor
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -fPIC scripts/icon/MakeIcon.cpp -o "$tmp/make-icon" $(pkg-config --cflags --libs Qt6Gui)
mkdir -p data/icons
QT_QPA_PLATFORM=offscreen "$tmp/make-icon" data/icons "$id"
echo "wrote data/icons/$id.svg and $id-{16,32,48,64,128,256}.png"
