#!/usr/bin/env bash
# Takes docs/screenshot.png: the window under Xvfb, mid-sweep at 70 pA.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
start_running_at_70pA
sleep 6.5                        # about two thirds of the first sweep
mkdir -p docs
import -window root -crop "${CLIENT_W}x$((CLIENT_H + MENU_H))+$WX+$WY" +repage docs/screenshot.png
close_window "$WID"
expect_exit_0
echo "wrote docs/screenshot.png"
