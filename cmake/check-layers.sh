#!/usr/bin/env bash
# Fails, naming file and line, on every #include that cmake/layers.txt does not
# allow. usage: check-layers.sh SOURCE_DIR [TABLE]
set -euo pipefail
root=$1
table=$(realpath "${2:-$root/cmake/layers.txt}")
cd "$root"
# Every .h and .cpp below the source folder, but none of a build folder (one
# that holds a CMakeCache.txt) nor of .git.
find . \( -name .git -o -type d -exec test -e '{}/CMakeCache.txt' \; \) -prune \
  -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's#^\./##' | sort >"${TMPDIR:-/tmp}/layers.$$"
trap 'rm -f "${TMPDIR:-/tmp}/layers.$$"' EXIT
xargs -a "${TMPDIR:-/tmp}/layers.$$" awk '
  # The longest folder of the table that holds path, or "".
  function folder_of(path,    best, f) {
    best = ""
    for (f in known)
      if (index(path, f "/") == 1 && length(f) > length(best))
        best = f
    return best
  }
  function fail(msg) { print msg; bad++ }
  FNR == NR {
    sub(/#.*/, "")
    if (!match($0, /^[ \t]*[^ \t:]+[ \t]*:/))
      next
    n = split($0, part, ":")
    gsub(/[ \t]/, "", part[1])
    known[part[1]] = 1
    k = split(part[2], deps, /[ \t]+/)
    for (i = 1; i <= k; i++)
      if (deps[i] != "")
        allowed[part[1], deps[i]] = 1
    next
  }
  FNR == 1 {
    own = folder_of(FILENAME)
    if (own == "")
      fail(FILENAME ":1: lies in no folder of cmake/layers.txt")
  }
  own != "" && /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
    line = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
    quoted = substr(line, 1, 1) == "\""
    target = substr(line, 2)
    sub(/[">].*/, "", target)
    if (quoted) {
      dep = folder_of(target)
      if (dep == "")
        fail(FILENAME ":" FNR ": includes \"" target "\", which lies in no folder of cmake/layers.txt")
      else if (dep != own && !((own, dep) in allowed))
        fail(FILENAME ":" FNR ": " own " may not include " dep " (\"" target "\")")
    } else if (target ~ /^Q/ && !((own, "qt") in allowed)) {
      fail(FILENAME ":" FNR ": " own " may not include Qt (<" target ">)")
    }
  }
  END {
    if (bad) {
      print bad " finding(s): cmake/layers.txt says which folder may include which."
      exit 1
    }
    print "layers: every include is allowed"
  }
' "$table"
