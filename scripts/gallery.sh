#!/usr/bin/env bash
# Writes docs/gallery/: the atlas of the 20 firing patterns, the phase
# portraits of RS and of a TC cell's rebound burst, and the seven cells' F-I
# curves, and the 2003 network's raster at seed 1, as PNG. The same machine
# writes the same bytes each time.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/sweep/zandor-sweep-plot ] && [ -x build/nettool/zandor-net-plot ] || bash scripts/build.sh
tool=build/sweep/zandor-sweep
out=docs/gallery
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
"$tool" --atlas "$out/atlas.png"
"$tool" --cell RS --current 70 --window 100,900 --phase "$out/phase-rs.png" >/dev/null
"$tool" --cell TC --current -600 --window 100,500 --dt 0.25 --phase "$out/phase-tc-rebound.png" >/dev/null
"$tool" --dt 0.25 --fi 0:500:5 --cell RS --cell IB --cell CH --cell LTS --cell FS --cell TC --cell RTN \
  --plot "$out/fi-cells.png" >/dev/null
build/nettool/zandor-net --seed 1 --duration 1000 --raster "$out/raster-izh2003.png" >/dev/null
# A simulated day of the 2006 network: about 10 minutes of one core.
day=$(mktemp -d)
build/nettool/zandor-net --model spnet --duration 86400000 --snapshot-every 600 --out "$day/day.h5" --no-progress \
  --jobs 1 --weights "$out/spnet-day-weights.png" --raster "$out/spnet-day-last-second.png" --raster-from 86399000
rm -rf "$day"
ls -l "$out"
