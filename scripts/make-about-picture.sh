#!/usr/bin/env bash
# Redraws ui/about/AboutPicture.png, the About box's picture (120 x 120 PNG
# with alpha), from scripts/about-picture/MakeAboutPicture.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -fPIC scripts/about-picture/MakeAboutPicture.cpp -o "$tmp/make-picture" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/make-picture" ui/about/AboutPicture.png
echo "wrote ui/about/AboutPicture.png"
