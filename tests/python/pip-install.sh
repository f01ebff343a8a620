#!/usr/bin/env bash
# pip install . from a copy of the checkout, offline, into a new venv that
# sees Debian's packages (python3 -m venv --system-site-packages V &&
# V/bin/pip install --no-build-isolation .); then the installed package
# imports in a clean interpreter (-I), carries py.typed and its signatures,
# and returns the same bytes as the module CMake built.
# usage: pip-install.sh SOURCE PYTHON BUILT_PYTHONPATH
set -euo pipefail
SOURCE=$1 PYTHON=$2 BUILT=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
"$PYTHON" -c 'import ensurepip, venv' 2>/dev/null \
  || { echo "skipped: $PYTHON has no venv or ensurepip (Debian's python3-venv)"; exit 77; }
"$PYTHON" -m pip --version >/dev/null 2>&1 || { echo "skipped: $PYTHON has no pip (Debian's python3-pip)"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A copy, as an unpacked checkout would be: no build folders, nothing built.
mkdir "$tmp/src"
tar -C "$SOURCE" --exclude='./build*' --exclude=./.git --exclude='*.egg-info' -cf - . | tar -C "$tmp/src" -xf -
"$PYTHON" -m venv --system-site-packages "$tmp/venv"
export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1
# Compiles through ccache where there is one, so that a second run is quick.
if command -v ccache >/dev/null; then export CC="ccache gcc" CXX="ccache g++" CCACHE_BASEDIR=$tmp; fi
"$tmp/venv/bin/pip" install --no-build-isolation --no-index "$tmp/src" >"$tmp/pip.log" 2>&1 \
  || { tail -30 "$tmp/pip.log"; fail "pip install"; }

cd "$tmp"
cat >digest.py <<'PY'
import hashlib, zandor
h = hashlib.sha256()
for r in (zandor.run(cell="FS", current=150.0, dt=0.25), zandor.spikes(cell="TC", current=-600, window=(100, 500)),
          zandor.fi(range(0, 500, 25), cell="IB"), zandor.grid({"a": (0.01, 0.05, 0.01)}, pattern="A"),
          zandor.run_pattern("R")):
    for name, array in r.items():
        h.update(name.encode() + array.tobytes())
print(h.hexdigest())
PY
installed=$("$tmp/venv/bin/python" -I -c "
import inspect, importlib.resources, sys, zandor
assert zandor.__file__.startswith(sys.argv[1]), zandor.__file__
assert importlib.resources.files('zandor').joinpath('py.typed').is_file(), 'no py.typed'
print(inspect.signature(zandor.run))
" "$tmp/venv/") || fail "the installed package does not import"
echo "installed: run$installed"
[[ "$installed" == *"current: float = 70.0"* ]] || fail "run's signature: $installed"
ours=$("$tmp/venv/bin/python" -I digest.py) || fail "the installed package does not run"
built=$(PYTHONPATH=$BUILT "$PYTHON" digest.py) || fail "the built package does not run"
[ "$ours" = "$built" ] || fail "the installed package's arrays differ from the built one's: $ours vs $built"
echo "ok   pip installed zandor into a venv; its arrays are the built module's ($ours)"
