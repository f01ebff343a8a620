# Shared by the packaging tests: what an installed tree must hold, and that
# its programs run from there. Expects ID, VERSION, VERSION4 and SRC set.

fail() { echo "FAIL: $*" >&2; exit 1; }

# check_tree ROOT: ROOT is the install prefix (usr/ inside a package).
check_tree() {
  local root=$1 f page
  local files=(
    bin/Zandor bin/zandor-sweep libexec/zandor/zandor-sweep-plot
    "share/applications/$ID.desktop"
    "share/metainfo/$ID.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$ID.svg"
    share/man/man1/Zandor.1.gz
    share/doc/zandor/README.md share/doc/zandor/LICENSE
    share/doc/zandor/copyright share/doc/zandor/changelog.gz
  )
  for size in 16 32 48 64 128 256; do files+=("share/icons/hicolor/${size}x$size/apps/$ID.png"); done
  for page in "$SRC"/docs/man/*.1; do files+=("share/man/man1/$(basename "$page").gz"); done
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
  local logged
  logged=$(zcat "$root/share/doc/zandor/changelog.gz" | dpkg-parsechangelog -l- -S Version)
  [ "$logged" = "$VERSION" ] || fail "the changelog's latest version is $logged, not $VERSION"
  check_programs "$root"
}

check_programs() {
  local root=$1 out
  out=$(env -u DISPLAY "$root/bin/Zandor" --version) || fail "$root/bin/Zandor --version exited with $?"
  [ "$out" = "Zandor $VERSION4" ] || fail "$root/bin/Zandor --version printed: $out"
  out=$("$root/bin/zandor-sweep" --sweeps 1) || fail "zandor-sweep --sweeps 1 exited with $?"
  [ "$(printf '%s\n' "$out" | head -n 1)" = "sweep,DataCnt,I,level,LastV,NextV,NextU,reset" ] \
    || fail "zandor-sweep printed no CSV header"
  [ "$(printf '%s\n' "$out" | wc -l)" -gt 1000 ] || fail "zandor-sweep printed less than one sweep"
  # Computing needs no Qt; a picture is drawn by the helper it finds from here.
  ldd "$root/bin/zandor-sweep" | grep -i qt && fail "zandor-sweep links Qt"
  "$root/bin/zandor-sweep" --spikes --plot "$root/../plot-check.png" >/dev/null || fail "zandor-sweep --plot exited with $?"
  file "$root/../plot-check.png" | grep -q "PNG image data" || fail "zandor-sweep --plot wrote no PNG"
  "$root/bin/zandor-sweep" --atlas "$root/../atlas-check.svg" || fail "zandor-sweep --atlas exited with $?"
  grep -q "(T) inhibition induced bursting" "$root/../atlas-check.svg" || fail "zandor-sweep --atlas wrote no atlas"
  rm -f "$root/../plot-check.png" "$root/../atlas-check.svg"
  echo "ok   $root: Zandor --version: $(env -u DISPLAY "$root/bin/Zandor" --version), zandor-sweep runs and draws"
}
