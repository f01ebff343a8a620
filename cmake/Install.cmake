# Install rules, in two components that are two packages: `tools`, the
# command-line tools that need no Qt (zandor-sweep, its manual page), and
# `zandor`, the window, the sweep tool's picture helper, the desktop entry, the
# icon, the AppStream metainfo, the window's manual page, and README and
# LICENSE under share/doc/zandor. Each has its copyright and changelog under
# share/doc/PACKAGE. Debian wants manual pages and the changelog compressed
# with gzip -9n (no name, no time stamp, so builds repeat). Without Qt only
# `tools` is installed.

include(GNUInstallDirs)
# The Python module's package takes its own files (python/CMakeLists.txt).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME zandor)

set(ZANDOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zandor)
set(_zandor_data ${CMAKE_SOURCE_DIR}/data)
set(_zandor_gen ${CMAKE_BINARY_DIR}/generated)
set(ZANDOR_HOMEPAGE "https://github.com/zandor/zandor" CACHE STRING "Project home page, for the metainfo")

install(TARGETS zandor-sweep zandor-net RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
if(ZANDOR_WITH_GUI)
  install(TARGETS Zandor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # zandor-sweep finds it there when asked for a picture.
  install(TARGETS zandor-sweep-plot RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zandor)

  install(FILES ${_zandor_data}/${ZANDOR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${_zandor_data}/icons/${ZANDOR_APP_ID}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${ZANDOR_APP_ID}.png)
  endforeach()
  install(FILES ${_zandor_data}/icons/${ZANDOR_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  configure_file(${_zandor_data}/${ZANDOR_APP_ID}.metainfo.xml.in ${_zandor_gen}/${ZANDOR_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${_zandor_gen}/${ZANDOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Every page in docs/man/ is installed; a new page needs no change here. The
# pages of the command-line tools (zandor-*.1) go with the tools.
file(GLOB _zandor_man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
set(_zandor_gzipped)
foreach(page ${_zandor_man_pages} ${CMAKE_SOURCE_DIR}/packaging/changelog)
  get_filename_component(name ${page} NAME)
  add_custom_command(
    OUTPUT ${_zandor_gen}/${name}.gz
    COMMAND gzip -9n -c ${page} > ${_zandor_gen}/${name}.gz
    DEPENDS ${page}
    COMMENT "Compressing ${name}")
  list(APPEND _zandor_gzipped ${_zandor_gen}/${name}.gz)
endforeach()
add_custom_target(zandor_gzipped_docs ALL DEPENDS ${_zandor_gzipped})
set(_zandor_tool_pages ${_zandor_gzipped})
list(FILTER _zandor_tool_pages INCLUDE REGEX "/zandor-[^/]*\\.1\\.gz$")
install(FILES ${_zandor_tool_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
install(FILES ${_zandor_gen}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zandor-tools COMPONENT tools)
if(ZANDOR_WITH_GUI)
  list(FILTER _zandor_gzipped EXCLUDE REGEX "/(zandor-[^/]*\\.1|changelog)\\.gz$")
  # The program's name has a capital; zandor(1) is its page, and Zandor(1) a
  # link to it, since some viewers match the name exactly.
  file(CREATE_LINK zandor.1.gz ${_zandor_gen}/Zandor.1.gz SYMBOLIC)
  install(FILES ${_zandor_gzipped} ${_zandor_gen}/Zandor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_zandor_gen}/changelog.gz ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
                ${CMAKE_SOURCE_DIR}/packaging/copyright
          DESTINATION ${ZANDOR_DOC_DIR})
endif()
