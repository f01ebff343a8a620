#!/usr/bin/env bash
# The include check must fail, naming file and line, on what it exists to
# catch; a check whose matching broke would otherwise pass on every tree.
# Each case runs it on a small tree of its own, with its own table (a case
# whose file is cmake/layers.txt writes the table instead).
# usage: check_layers_fixture.sh CHECK_LAYERS_SH
set -uo pipefail
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

# Writes a tree: a table where high may include low and Qt, low neither, and
# the two sources every case shares.
make_tree() {
  local dir=$1
  mkdir -p "$dir/cmake" "$dir/low" "$dir/high"
  printf '%s\n' '# folder: what it may include' 'low:' 'high: low qt' >"$dir/cmake/layers.txt"
  printf '%s\n' '#pragma once' 'int Low();' >"$dir/low/Low.h"
  printf '%s\n' '#include "high/High.h"' '#include "low/Low.h"' '#include <QString>' \
    'int High() { return Low(); }' >"$dir/high/High.cpp"
  printf '%s\n' '#pragma once' >"$dir/high/High.h"
}

# case | file to add | its lines (\n between) | the finding, exactly ("" for none)
while IFS='|' read -r name file text finding; do
  dir="$tmp/$name"
  make_tree "$dir"
  if [ -n "$file" ]; then
    mkdir -p "$dir/$(dirname "$file")"
    printf '%b\n' "$text" >"$dir/$file"
  fi
  out=$(bash "$check" "$dir" 2>&1)
  code=$?
  if [ -z "$finding" ]; then
    ok=$([ "$code" -eq 0 ] && [ "$out" = "layers: every include is allowed" ] && echo y)
  else
    ok=$([ "$code" -ne 0 ] && [ "$(head -n 1 <<<"$out")" = "$finding" ] \
      && [ "$(sed -n 2p <<<"$out")" = "1 finding(s): cmake/layers.txt says which folder may include which." ] \
      && [ "$(wc -l <<<"$out")" -eq 2 ] && echo y)
  fi
  if [ -n "$ok" ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: exit $code, output: $out"
    status=1
  fi
done <<'CASES'
an allowed tree passes|||
a layer above|low/Up.cpp|#include "low/Low.h"\n#include "high/High.h"\nint x;|low/Up.cpp:2: low may not include high ("high/High.h")
spaces around the hash|low/Up.h|#pragma once\n\n  #  include   "high/High.h"|low/Up.h:3: low may not include high ("high/High.h")
Qt in a Qt-free folder|low/Text.cpp|#include "low/Low.h"\n#include <cstdio>\n#include <QString>|low/Text.cpp:3: low may not include Qt (<QString>)
a folder the table does not know|low/Odd.cpp|#include "odd/Odd.h"|low/Odd.cpp:1: includes "odd/Odd.h", which lies in no folder of cmake/layers.txt
a source outside every folder|stray/Lost.cpp|int Lost();|stray/Lost.cpp:1: lies in no folder of cmake/layers.txt
Qt allowed where no file uses it|cmake/layers.txt|# what low may include\nlow: qt\nhigh: low qt|cmake/layers.txt:2: low allows qt, which no file of low includes
a folder allowed where no file uses it|cmake/layers.txt|low:\nhigh: low qt\n# mid has no files\nmid: low|cmake/layers.txt:4: mid allows low, which no file of mid includes
CASES
exit $status
