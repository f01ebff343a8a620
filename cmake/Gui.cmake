# ZANDOR_WITH_GUI: whether this tree builds the window and zandor-sweep-plot,
# from ZANDOR_GUI. AUTO builds them when every Qt 6 module they and their
# tests use is found; ON fails without them; OFF leaves Qt alone, so a tree
# configured with -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE shows that nothing
# else needs it.
if(ZANDOR_GUI STREQUAL "OFF")
  set(ZANDOR_WITH_GUI OFF)
else()
  if(ZANDOR_GUI STREQUAL "ON")
    set(_zandor_qt_required REQUIRED)
  elseif(NOT ZANDOR_GUI STREQUAL "AUTO")
    message(FATAL_ERROR "ZANDOR_GUI is '${ZANDOR_GUI}': ON, OFF or AUTO")
  endif()
  # Qt Charts and Qt's SVG writer draw zandor-sweep-plot's figures.
  find_package(Qt6 ${_zandor_qt_required} COMPONENTS Widgets Test Charts Svg)
  set(ZANDOR_WITH_GUI ${Qt6_FOUND})
endif()
if(NOT ZANDOR_WITH_GUI)
  message(STATUS "Without Qt (ZANDOR_GUI=${ZANDOR_GUI}): the core, zandor-sweep and the Python module; "
                 "no window, no zandor-sweep-plot")
endif()
