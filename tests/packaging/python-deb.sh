#!/usr/bin/env bash
# The Python module's package from the same cpack run as the tools': its
# fields, its listing, lintian, and an import of the extracted module in a
# clean python3 (-I: no PYTHONPATH, no user site, no build folder) that is
# given only the package's module folder.
# usage: python-deb.sh BUILD VERSION PYTHON
set -euo pipefail
BUILD=$1 VERSION=$2 PYTHON=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$tmp/python3-zandor_${VERSION}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$tmp")"
[ -f "$tmp/zandor-tools_${VERSION}_$(dpkg --print-architecture).deb" ] || fail "the tools' package is missing beside it"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = python3-zandor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version)"
[ "$(field Section)" = python ] || fail "Section: $(field Section)"
abi=$("$PYTHON" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
depends=$(field Depends)
for want in "python3 (>= $abi~)" "python3 (<< " python3-numpy "libstdc++6"; do
  [[ "$depends" == *"$want"* ]] || fail "Depends lacks $want: $depends"
done
[[ "$depends" != *mpi4py* ]] || fail "Depends names mpi4py, which only comm= uses: $depends"
[ "$(field Suggests)" = python3-mpi4py ] || fail "Suggests: $(field Suggests)"
dpkg-deb -I "$deb"

listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
grep -v '^\./usr/' <<<"$listing" && fail "files outside usr/"
grep -Eqx '\./usr/lib/python3/dist-packages/zandor/_zandor\.cpython-[0-9]+-[a-z0-9_-]+\.so' <<<"$listing" \
  || fail "no extension module in usr/lib/python3/dist-packages/zandor: $listing"
for file in __init__.py py.typed; do
  grep -qx "\./usr/lib/python3/dist-packages/zandor/$file" <<<"$listing" || fail "no zandor/$file"
done
grep -qx '\./usr/share/doc/python3-zandor/copyright' <<<"$listing" || fail "no copyright"

code=0; report=$(lintian --fail-on error "$deb" 2>&1) || code=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$code" -eq 0 ] || fail "lintian reports an error"

dpkg-deb -x "$deb" "$tmp/root"
site=$tmp/root/usr/lib/python3/dist-packages
cd "$tmp"
out=$("$PYTHON" -I -c "
import sys
sys.path.insert(0, sys.argv[1])
import zandor
assert zandor.__file__.startswith(sys.argv[1]), zandor.__file__
assert zandor.__version__ == sys.argv[2], zandor.__version__
print(zandor.fi(range(0, 500, 50), cell='IB'))
" "$site" "$VERSION") || fail "the extracted module does not import and run"
grep -q "rate_hz" <<<"$out" || fail "fi printed: $out"
echo "ok   $(basename "$deb") imports from $site and runs fi"
