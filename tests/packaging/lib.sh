# Shared by the packaging tests: what an installed tree must hold, and that
# its programs run from there. Expects VERSION and SRC set, and ID and
# VERSION4 for the window's tree.

fail() { echo "FAIL: $*" >&2; exit 1; }

# check_tools_tree ROOT: the command-line tools' files under ROOT (the install
# prefix, usr/ inside a package), and zandor-sweep computes from there
# without Qt.
check_tools_tree() {
  local root=$1 f out page
  local files=(bin/zandor-net bin/zandor-sweep share/doc/zandor-tools/copyright share/doc/zandor-tools/changelog.gz)
  for page in "$SRC"/docs/man/zandor-*.1; do files+=("share/man/man1/$(basename "$page").gz"); done
  for f in "${files[@]}"; do
    [ -e "$root/$f" ] || fail "$root/$f is missing"
  done
  check_changelog "$root/share/doc/zandor-tools/changelog.gz"
  out=$("$root/bin/zandor-sweep" --sweeps 1) || fail "zandor-sweep --sweeps 1 exited with $?"
  [ "$(printf '%s\n' "$out" | head -n 1)" = "sweep,DataCnt,I,level,LastV,NextV,NextU,reset" ] \
    || fail "zandor-sweep printed no CSV header"
  [ "$(printf '%s\n' "$out" | wc -l)" -gt 1000 ] || fail "zandor-sweep printed less than one sweep"
  ldd "$root/bin/zandor-sweep" | grep -i qt && fail "zandor-sweep links Qt"
  echo "ok   $root: zandor-sweep computes without Qt"
}

check_changelog() {
  local logged
  logged=$(zcat "$1" | dpkg-parsechangelog -l- -S Version)
  [ "$logged" = "$VERSION" ] || fail "the changelog's latest version is $logged, not $VERSION"
}

# check_tree ROOT: the whole tree of a build with the window: the tools' and
# the window's files.
check_tree() {
  local root=$1 f
  check_tools_tree "$root"
  local files=(
    bin/Zandor libexec/zandor/zandor-sweep-plot
    "share/applications/$ID.desktop"
    "share/metainfo/$ID.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$ID.svg"
    share/man/man1/Zandor.1.gz
    share/doc/zandor/README.md share/doc/zandor/LICENSE
    share/doc/zandor/copyright share/doc/zandor/changelog.gz
  )
  for size in 16 32 48 64 128 256; do files+=("share/icons/hicolor/${size}x$size/apps/$ID.png"); done
  for f in "${files[@]}"; do
    [ -e "$root/$f" ] || fail "$root/$f is missing"
  done
  for size in 16 32 48 64 128 256; do
    file "$root/share/icons/hicolor/${size}x$size/apps/$ID.png" | grep -q "PNG image data, $size x $size," \
      || fail "the ${size}x$size icon is not a $size pixel PNG"
  done
  grep -qx "Icon=$ID" "$root/share/applications/$ID.desktop" || fail "the desktop entry names another icon"
  # One version everywhere: the resource, the metainfo's release, the changelog.
  grep -q "<release version=\"$VERSION\"" "$root/share/metainfo/$ID.metainfo.xml" || fail "metainfo release is not $VERSION"
  check_changelog "$root/share/doc/zandor/changelog.gz"
  check_programs "$root"
}

check_programs() {
  local root=$1 out
  out=$(env -u DISPLAY "$root/bin/Zandor" --version) || fail "$root/bin/Zandor --version exited with $?"
  [ "$out" = "Zandor $VERSION4" ] || fail "$root/bin/Zandor --version printed: $out"
  # A picture is drawn by the helper zandor-sweep finds from here.
  "$root/bin/zandor-sweep" --spikes --plot "$root/../plot-check.png" >/dev/null || fail "zandor-sweep --plot exited with $?"
  file "$root/../plot-check.png" | grep -q "PNG image data" || fail "zandor-sweep --plot wrote no PNG"
  "$root/bin/zandor-sweep" --atlas "$root/../atlas-check.svg" || fail "zandor-sweep --atlas exited with $?"
  grep -q "(T) inhibition induced bursting" "$root/../atlas-check.svg" || fail "zandor-sweep --atlas wrote no atlas"
  rm -f "$root/../plot-check.png" "$root/../atlas-check.svg"
  echo "ok   $root: Zandor --version: $(env -u DISPLAY "$root/bin/Zandor" --version), zandor-sweep runs and draws"
}
