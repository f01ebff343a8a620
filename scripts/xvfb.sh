# Sourced by the scripts that drive the real program: installs and builds once,
# then runs the calling script again inside a virtual X server.
if [ -z "${ZANDOR_IN_XVFB:-}" ]; then
  bash scripts/setup.sh >/dev/null
  bash scripts/build.sh >/dev/null
  exec env ZANDOR_IN_XVFB=1 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
# ZANDOR may name another build of the program, e.g. to measure an older one.
ZANDOR=${ZANDOR:-$PWD/build/app/Zandor} XCLOSE=$PWD/build/tests/e2e/xclose ZANDOR_FORM=$PWD/build/tests/e2e/zandor-form
source tests/e2e/lib.sh
