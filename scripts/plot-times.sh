#!/usr/bin/env bash
# Times each picture zandor-sweep draws (the atlas, a phase portrait, the seven
# cells' F-I plot; PNG, SVG and PDF), and the same pictures drawn with
# matplotlib from the tool's CSV, side by side: medians of N runs (default 5)
# of the whole command, process start to file written. The matplotlib side
# needs Debian's python3-matplotlib (not a test dependency; install it to compare)
# and runs it with /usr/bin/python3.
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-5}
tool=build/sweep/zandor-sweep
[ -x build/sweep/zandor-sweep-plot ] || bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Median wall time in seconds of n runs of the command.
median() {
  local times=()
  for _ in $(seq "$n"); do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { printf "%.3f", a[int((NR + 1) / 2)] }'
}

cells=(--cell RS --cell IB --cell CH --cell LTS --cell FS --cell TC --cell RTN)
declare -A ours
for ext in png svg pdf; do
  ours[atlas.$ext]=$(median "$tool" --atlas "$tmp/atlas.$ext")
  ours[phase.$ext]=$(median "$tool" --feature N --phase "$tmp/phase.$ext")
  ours[fi.$ext]=$(median "$tool" --dt 0.25 --fi 0:500:5 "${cells[@]}" --plot "$tmp/fi.$ext")
done
# The CSV alone, to tell the drawing from the simulation.
csv_fi=$(median "$tool" --dt 0.25 --fi 0:500:5 "${cells[@]}")
csv_n=$(median "$tool" --feature N)

printf '%-8s %10s %10s %10s   %s\n' picture png_s svg_s pdf_s "(zandor-sweep, median of $n)"
for f in atlas phase fi; do
  printf '%-8s %10s %10s %10s\n' "$f" "${ours[$f.png]}" "${ours[$f.svg]}" "${ours[$f.pdf]}"
done
echo "csv only: --feature N ${csv_n} s, the F-I of seven cells ${csv_fi} s"

if ! /usr/bin/python3 -c "import matplotlib" 2>/dev/null; then
  echo "matplotlib: not installed (apt-get install python3-matplotlib to compare)"
  exit 0
fi
data=$tmp/data
mkdir -p "$data"
for letter in A B C D E F G H I J K L M N O P Q R S T; do
  "$tool" --feature "$letter" >"$data/$letter.csv"
  "$tool" --list-features | awk -v l="$letter" '$1 == l { n = $2; gsub("-", " ", n); print "(" l ") " n }' >"$data/$letter.title"
done
"$tool" --dt 0.25 --fi 0:500:5 "${cells[@]}" >"$data/fi.csv"
mpl=scripts/plot-times/mpl_figures.py
echo
printf '%-8s %10s %10s %10s\n' picture zandor_s mpl_s "mpl/zandor (PNG, median of $n, whole command)"
for f in atlas phase fi; do
  m=$(median /usr/bin/python3 "$mpl" "$f" "$data" "$tmp/mpl-$f.png")
  printf '%-8s %10s %10s %10.1f\n' "$f" "${ours[$f.png]}" "$m" "$(awk -v a="$m" -v b="${ours[$f.png]}" 'BEGIN { print a / b }')"
done
