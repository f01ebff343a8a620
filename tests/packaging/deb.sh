#!/usr/bin/env bash
# cpack -G DEB into a temporary folder, then checks the window's package
# without installing it: its fields, its listing, its programs extracted
# beside the tools' package it depends on, lintian.
# usage: deb.sh BUILD SRC ID VERSION VERSION4
set -euo pipefail
BUILD=$1 SRC=$2 ID=$3 VERSION=$4 VERSION4=$5
source "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$tmp/zandor_${VERSION}_$(dpkg --print-architecture).deb
tools=$tmp/zandor-tools_${VERSION}_$(dpkg --print-architecture).deb
for f in "$deb" "$tools"; do
  [ -f "$f" ] || fail "no $(basename "$f"); cpack made: $(ls "$tmp")"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zandor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ "$(field Depends)" == *libqt6widgets6* ]] || fail "Depends not from dpkg-shlibdeps: $(field Depends)"
# The picture helper's Qt Charts and Qt SVG, found by dpkg-shlibdeps too.
[[ "$(field Depends)" == *libqt6charts6* && "$(field Depends)" == *libqt6svg6* ]] \
  || fail "Depends lacks Qt Charts or Qt SVG: $(field Depends)"
[[ "$(field Depends)" == *"zandor-tools (= $VERSION)"* ]] || fail "Depends lacks zandor-tools (= $VERSION): $(field Depends)"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no extended description"
dpkg-deb -I "$deb"

# Every file under usr/, nothing elsewhere.
listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
grep -v '^\./usr/' <<<"$listing" && fail "files outside usr/"
grep -qx '\./usr/bin/Zandor' <<<"$listing" || fail "the listing has no ./usr/bin/Zandor"
# No file in both packages: dpkg would refuse to install the second.
both=$(comm -12 <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort) \
                <(dpkg-deb -c "$tools" | awk '$1 !~ /^d/ { print $6 }' | sort))
[ -z "$both" ] || fail "files in both packages: $both"
dpkg-deb -x "$deb" "$tmp/root"
dpkg-deb -x "$tools" "$tmp/root"
check_tree "$tmp/root/usr"

# lintian fails on errors; its warnings are printed for the record.
code=0; report=$(lintian --fail-on error "$deb" 2>&1) || code=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$code" -eq 0 ] || fail "lintian reports an error"
echo "ok   $(basename "$deb")"
