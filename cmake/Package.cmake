# `cpack -G DEB` in the build folder makes one package per install component:
# zandor-tools_VERSION_ARCH.deb (the command-line tools, no Qt: what a cluster
# node installs), zandor_VERSION_ARCH.deb (the window and the picture helper,
# built with Qt) and python3-zandor_VERSION_ARCH.deb when the Python module is
# built. dpkg-shlibdeps (dpkg-dev) computes Depends from the programs.

set(CPACK_PACKAGE_NAME zandor)
set(CPACK_PACKAGE_VENDOR "the Zandor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(ZANDOR_MAINTAINER "Zandor developers <zandor@users.noreply.github.com>"
    CACHE STRING "The Debian package's Maintainer field")
set(CPACK_PACKAGE_CONTACT ${ZANDOR_MAINTAINER})
# Each package's description starts with its own summary line: CPack would
# put one summary, CPACK_PACKAGE_DESCRIPTION_SUMMARY, before both.
set(CPACK_DEBIAN_ZANDOR_DESCRIPTION "live simulation of one spiking neuron
Zandor simulates one spiking neuron (Izhikevich's simple model with
regular-spiking parameters) live in a window: every 10 ms the model advances
by 1 ms and a strip chart draws the membrane potential and the injected
current. A slider sets the current and a range slider the stimulus window.
.
The package also draws the pictures zandor-sweep (in zandor-tools) is asked
for: strip charts, the atlas of firing patterns, phase portraits and F-I
curves.")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "spiking neuron model on the command line, without a display
zandor-sweep runs Zandor's model (Izhikevich's simple model of spiking
neurons, with the book's seven cell types and the 2004 paper's 20 firing
patterns) and writes its traces, spikes, F-I curves and parameter grids as
CSV. Grids cut into shards that a cluster's scheduler runs as a job array.
zandor-net runs networks of such neurons (the 2003 paper's cortical
network, random networks with delays, or any network read from CSV) and
writes their spikes as CSV or HDF5.
.
It needs no Qt and no display; the pictures it can draw come with the
zandor package.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows are laid out for Arial's metrics, which Liberation Sans shares.
set(CPACK_DEBIAN_ZANDOR_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zandor-tools)
set(CPACK_DEBIAN_TOOLS_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SOURCE zandor)
set(CPACK_COMPONENTS_ALL tools)
if(ZANDOR_WITH_GUI)
  list(APPEND CPACK_COMPONENTS_ALL zandor)
  set(CPACK_DEBIAN_ZANDOR_PACKAGE_NAME zandor)
  set(CPACK_DEBIAN_ZANDOR_FILE_NAME DEB-DEFAULT)
  # The window's package draws zandor-sweep's pictures: the same version's.
  set(CPACK_DEBIAN_ZANDOR_PACKAGE_DEPENDS "zandor-tools (= ${PROJECT_VERSION})")
endif()
if(TARGET zandor_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zandor)
  set(CPACK_DEBIAN_PYTHON_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SOURCE zandor)
  # Built for one python3: its ABI, and numpy at run time; dpkg-shlibdeps adds
  # the libraries.
  string(REPLACE "." ";" _py ${ZANDOR_PYTHON_VERSION})
  list(GET _py 1 _minor)
  math(EXPR _next "${_minor} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${ZANDOR_PYTHON_VERSION}~), python3 (<< 3.${_next}), python3-numpy")
  # mpi4py only hands over a communicator (comm=): the module runs without it.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS python3-mpi4py)
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Zandor's spiking neuron model for Python
The module zandor runs the model of Zandor and zandor-sweep (Izhikevich's
simple model of spiking neurons, with the book's seven cell types) in
process and returns its runs, spikes, F-I curves and parameter grids as
numpy arrays, bit for bit the values zandor-sweep writes as CSV.")
endif()
include(CPack)
