#!/usr/bin/env bash
# The command-line tools' package, from a build with or without the window:
# its fields, exactly its files, its extracted zandor-sweep, lintian, and what
# installing it on an empty Debian 12 would pull in (apt's simulation over an
# empty package status), which must hold no Qt.
# usage: tools-deb.sh BUILD SRC VERSION
# Exit 77 (skip) after the other checks where apt has no package lists here.
set -euo pipefail
BUILD=$1 SRC=$2 VERSION=$3
source "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb=$tmp/zandor-tools_${VERSION}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$tmp")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zandor-tools ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
depends=$(field Depends)
[[ "$depends" == *libc6* ]] || fail "Depends not from dpkg-shlibdeps: $depends"
[[ "$depends" == *qt* ]] && fail "Depends names Qt: $depends"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no extended description"
dpkg-deb -I "$deb"

# Exactly the tools' files: nothing of the window's package.
want=(./usr/bin/zandor-net ./usr/bin/zandor-sweep ./usr/share/doc/zandor-tools/changelog.gz ./usr/share/doc/zandor-tools/copyright)
for page in "$SRC"/docs/man/zandor-*.1; do want+=("./usr/share/man/man1/$(basename "$page").gz"); done
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$(printf '%s\n' "${want[@]}" | sort)" ] || fail "the package holds: $files"
dpkg-deb -x "$deb" "$tmp/root"
check_tools_tree "$tmp/root/usr"

code=0; report=$(lintian --fail-on error "$deb" 2>&1) || code=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$code" -eq 0 ] || fail "lintian reports an error"
echo "ok   $(basename "$deb")"

# What apt would install on a system with nothing installed yet: more than a
# fresh Debian 12 needs, so no Qt here means none there. The window's package,
# where this build made it, is the control that the simulation sees Qt.
: >"$tmp/status"
empty=(-o Dir::State::Status="$tmp/status" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
policy=$(apt-cache "${empty[@]}" policy libc6)
grep -q 'Candidate: [0-9]' <<<"$policy" || { echo "SKIP: apt has no package lists here (apt-get update)"; exit 77; }
simulate() {
  apt-get -s "${empty[@]}" install "$@" 2>&1 | awk '$1 == "Inst" { print $2 }' | sort
}
pulled=$(simulate "$deb")
grep -qx libc6 <<<"$pulled" || fail "apt's simulation installs no libc6: $pulled"
grep -i '^libqt6' <<<"$pulled" && fail "installing zandor-tools pulls in Qt"
echo "ok   installing $(basename "$deb") on an empty system installs $(wc -l <<<"$pulled") packages (itself included), none of Qt"
window=$tmp/zandor_${VERSION}_$arch.deb
if [ -f "$window" ]; then
  simulate "$deb" "$window" | grep -qx libqt6widgets6 || fail "the simulation of the window's package pulls in no Qt"
  echo "ok   the window's package, beside it, pulls in Qt"
fi
