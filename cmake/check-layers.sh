#!/usr/bin/env bash
# Fails, naming file and line, on every #include that cmake/layers.txt does not
# allow, and, naming the table's line, on every allowance ("folder: other") that
# no source or header of that folder uses: the table says what is included, no
# more. usage: check-layers.sh SOURCE_DIR [TABLE]
set -euo pipefail
root=$1
table=$(realpath "${2:-$root/cmake/layers.txt}")
cd "$root"
# Every .h and .cpp below the source folder, but none of a build folder (one
# that holds a CMakeCache.txt) nor of .git.
find . \( -name .git -o -type d -exec test -e '{}/CMakeCache.txt' \; \) -prune \
  -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's#^\./##' | sort >"${TMPDIR:-/tmp}/layers.$$"
trap 'rm -f "${TMPDIR:-/tmp}/layers.$$"' EXIT
# One awk reads the table, then the list of files, and reads each file itself:
# an allowance is unused only when no file of the whole tree uses it, so the
# files are never split over several runs (as xargs would do with many).
awk '
  # The longest folder of the table that holds path, or "".
  function folder_of(path,    best, f) {
    best = ""
    for (f in known)
      if (index(path, f "/") == 1 && length(f) > length(best))
        best = f
    return best
  }
  function fail(msg) { print msg; bad++ }
  # Each #include of the file at path, checked against the folder it lies in.
  function check(path,    own, line, n, quoted, target, dep) {
    own = folder_of(path)
    if (own == "") {
      fail(path ":1: lies in no folder of cmake/layers.txt")
      return
    }
    n = 0
    while ((getline line < path) > 0) {
      n++
      if (line !~ /^[ \t]*#[ \t]*include[ \t]*[<"]/)
        continue
      sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
      quoted = substr(line, 1, 1) == "\""
      target = substr(line, 2)
      sub(/[">].*/, "", target)
      if (quoted) {
        dep = folder_of(target)
        if (dep != "" && dep != own)
          used[own, dep] = 1
        if (dep == "")
          fail(path ":" n ": includes \"" target "\", which lies in no folder of cmake/layers.txt")
        else if (dep != own && !((own, dep) in allowed))
          fail(path ":" n ": " own " may not include " dep " (\"" target "\")")
      } else if (target ~ /^Q/) {
        used[own, "qt"] = 1
        if (!((own, "qt") in allowed))
          fail(path ":" n ": " own " may not include Qt (<" target ">)")
      }
    }
    close(path)
  }
  FILENAME == ARGV[1] {
    sub(/#.*/, "")
    if (!match($0, /^[ \t]*[^ \t:]+[ \t]*:/))
      next
    n = split($0, part, ":")
    gsub(/[ \t]/, "", part[1])
    known[part[1]] = 1
    k = split(part[2], deps, /[ \t]+/)
    for (i = 1; i <= k; i++)
      if (deps[i] != "") {
        allowed[part[1], deps[i]] = 1
        # Each allowance in table order, with its line, to name those unused.
        n_allow++
        allow_folder[n_allow] = part[1]
        allow_dep[n_allow] = deps[i]
        allow_line[n_allow] = FNR
      }
    next
  }
  { check($0) }
  END {
    for (i = 1; i <= n_allow; i++)
      if (!((allow_folder[i], allow_dep[i]) in used))
        fail("cmake/layers.txt:" allow_line[i] ": " allow_folder[i] " allows " allow_dep[i] \
             ", which no file of " allow_folder[i] " includes")
    if (bad) {
      print bad " finding(s): cmake/layers.txt says which folder may include which."
      exit 1
    }
    print "layers: every include is allowed"
  }
' "$table" "${TMPDIR:-/tmp}/layers.$$"
