"""The compiled part of the Python module, zandor._zandor, for pip: the
same sources CMake builds it from (python/, request/, sim/, net/, netmpi/, base/) and the flags that
fix the model's rounding, without MPI: comm= needs CMake's build. The rest is in pyproject.toml."""
import re
from glob import glob
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

VERSION = re.search(r"project\(Zandor VERSION ([0-9.]+)", Path("CMakeLists.txt").read_text()).group(1)

# ZANDOR_BUILD_JOBS compiles at once (default: one per core).
ParallelCompile("ZANDOR_BUILD_JOBS").install()

extension = Pybind11Extension(
    "zandor._zandor",
    sorted(glob("python/*.cpp") + glob("request/*.cpp") + glob("sim/*.cpp") + glob("net/*.cpp") + glob("base/*.cpp"))
    + ["netmpi/Cluster.cpp", "netmpi/Synapses.cpp"],
    include_dirs=["."],
    cxx_std=20,
    define_macros=[("ZANDOR_VERSION", '"%s"' % VERSION)],
    # As in CMakeLists.txt: no fused multiply-add, no fast-math.
    extra_compile_args=["-ffp-contract=off", "-fno-fast-math", "-pthread"],
    extra_link_args=["-pthread"],
)

setup(
    version=VERSION,
    ext_modules=[extension],
    cmdclass={"build_ext": build_ext},
    # Beside CMake's build folder, not in it.
    options={"build": {"build_base": "build-pip"}},
)
