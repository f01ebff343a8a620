#!/usr/bin/env bash
# The README shows a script as users copy it: its block must be the file.
# usage: readme_block.sh README SCRIPT
set -euo pipefail
first=$(head -n 2 "$2" | tail -n 1)
block=$(awk -v first="$first" '
  prev == "#!/bin/sh" && $0 == first { on = 1; print prev }
  on && /^```/ { exit }
  on { print }
  { prev = $0 }' "$1")
[ -n "$block" ] || { echo "FAIL: no block in $1 starts as $2 does"; exit 1; }
diff <(printf '%s\n' "$block") "$2" || { echo "FAIL: the README's block differs from $2"; exit 1; }
echo "ok"
