#!/usr/bin/env bash
# cmake --install into a temporary prefix: the tree holds every file, and the
# installed program runs from there, its About box included.
# usage: install.sh BUILD SRC ID VERSION VERSION4 XCLOSE
set -euo pipefail
BUILD=$1 SRC=$2 ID=$3 VERSION=$4 VERSION4=$5 XCLOSE=$6
if [ -z "${INSTALL_INNER:-}" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cmake --install "$BUILD" --prefix "$tmp/prefix" >/dev/null
  source "$(dirname "$0")/lib.sh"
  check_tree "$tmp/prefix"
  env INSTALL_INNER=1 PREFIX="$tmp/prefix" xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
  exit
fi

# Inside the X server: start the installed copy, open its About box, close
# it, and read the listing, which it filled from its own executable.
ZANDOR=$PREFIX/bin/Zandor
source "$(dirname "$0")/../e2e/lib.sh"
start_app
open_about
close_window "$WID"
expect_exit_0
grep -qx "about: FileVersion: $VERSION4" "$E2E_OUT/stderr.txt" \
  || fail "the installed program's About box did not list FileVersion: $VERSION4: $(cat "$E2E_OUT/stderr.txt")"
echo "ok   the installed program's About box lists FileVersion: $VERSION4"
rm -rf "$E2E_OUT"
