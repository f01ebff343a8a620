#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing, benchmarking and the
# end-to-end tests need; with --run only what building and running the program
# need (scripts/run.sh). Safe to run again: it only installs what is missing.
set -euo pipefail

RUN_PACKAGES=(
  # build the program
  g++ cmake ninja-build qt6-base-dev libx11-dev libfontconfig-dev
  # zandor-sweep-plot's figures: Qt Charts, Qt's SVG writer. Debian 12's Qt
  # Charts CMake package needs Qt6OpenGL's, which its -dev does not pull in.
  # Their libraries (libqt6charts6, libqt6svg6) come with them.
  qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
  # version resource: windres compiles the .rc (llvm-rc gives the same bytes)
  binutils-mingw-w64-x86-64
  # fonts: Liberation Sans has Arial's metrics
  fontconfig fonts-dejavu-core fonts-liberation2
  # Qt's xcb platform plugin needs these at run time
  libxcb-cursor0 libxkbcommon-x11-0
  # zandor-net: counter-based random numbers (header-only), HDF5 output
  librandom123-dev libhdf5-dev
)

PACKAGES=(
  "${RUN_PACKAGES[@]}"
  # tests and benchmarks; pkg-config for scripts/make-about-picture.sh
  libgtest-dev libgmock-dev libbenchmark-dev pkg-config
  # llvm-rc, the other resource compiler; objcopy checks the embedded bytes
  llvm binutils
  # sanitizers and the fuzzer
  clang libclang-rt-14-dev
  # real X server for end-to-end tests and screenshots
  xvfb xauth xdotool imagemagick x11-utils
  # locale sources: an end-to-end test builds a German locale (decimal comma)
  locales
  # dbus-launch: the end-to-end tests start the program with no session bus,
  # as xvfb-run does, where Qt autolaunches one through it
  dbus-x11
  # scripts/measure.sh: the first-frame timer, X traffic and instruction counts
  libxdamage-dev strace valgrind
  # the Python module, its tests (pytest), its example (matplotlib) and benchmark
  python3-dev pybind11-dev python3-numpy python3-pytest python3-matplotlib
  # pip install . of the module (its test): venv, pip, and the build backend
  python3-venv python3-pip python3-setuptools python3-wheel python3-pybind11
  # packaging and its checks: cpack's DEB generator, validators, lintian
  dpkg-dev file desktop-file-utils appstream lintian
  # a one-node Slurm cluster for the job-array test of grid shards
  slurm-wlm munge
  # zandor-net's HDF5 files read back in the tests
  python3-h5py
  # zandor-net over MPI processes, and its tests; the module's comm= from mpi4py
  openmpi-bin libopenmpi-dev python3-mpi4py
)

if [ "${1:-}" = "--run" ]; then
  PACKAGES=("${RUN_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: done"
