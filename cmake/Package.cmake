# `cpack -G DEB` in the build folder makes zandor_VERSION_ARCH.deb from the
# install rules. dpkg-shlibdeps (dpkg-dev) computes Depends.

set(CPACK_PACKAGE_NAME zandor)
set(CPACK_PACKAGE_VENDOR "the Zandor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(ZANDOR_MAINTAINER "Zandor developers <zandor@users.noreply.github.com>"
    CACHE STRING "The Debian package's Maintainer field")
set(CPACK_PACKAGE_CONTACT ${ZANDOR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live simulation of one spiking neuron")
# CPack puts the summary on the first line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zandor simulates one spiking neuron (Izhikevich's simple model with
regular-spiking parameters) live in a window: every 10 ms the model advances
by 1 ms and a strip chart draws the membrane potential and the injected
current. A slider sets the current and a range slider the stimulus window.
.
The package also holds zandor-sweep, which writes the same model's traces as
CSV without a display.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows are laid out for Arial's metrics, which Liberation Sans shares.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
