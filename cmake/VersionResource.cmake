# The version resource: app/Zandor.rc.in, filled from project(VERSION), gives
# Zandor.rc in the build folder (ZANDOR_APP_RC), so the About box,
# --version, the package and the metainfo share one version. llvm-rc compiles it to a .res file, ExtractVersionResource.cmake takes the
# VS_VERSION_INFO bytes of its version entry, and a generated source puts them
# in the section named below, where platform/VersionInfo reads them back.
#
#   zandor_embed_version_resource(<target> <rc-file>)

set(ZANDOR_VERSION_SECTION "zandor_version" CACHE INTERNAL "ELF section that holds the version resource")
set(_zandor_version_dir ${CMAKE_CURRENT_LIST_DIR})

# A version resource holds four parts; project(VERSION 1.0.0) gives three.
set(ZANDOR_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
if(PROJECT_VERSION_TWEAK STREQUAL "")
  string(APPEND ZANDOR_VERSION4 .0)
else()
  string(APPEND ZANDOR_VERSION4 .${PROJECT_VERSION_TWEAK})
endif()
string(REPLACE "." "," ZANDOR_VERSION_COMMAS ${ZANDOR_VERSION4})
set(ZANDOR_APP_RC ${CMAKE_BINARY_DIR}/generated/Zandor.rc)
configure_file(${CMAKE_SOURCE_DIR}/app/Zandor.rc.in ${ZANDOR_APP_RC} @ONLY)

find_program(ZANDOR_LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)

function(zandor_embed_version_resource target rc_file)
  get_filename_component(rc "${rc_file}" ABSOLUTE)
  get_filename_component(stem "${rc}" NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version)
  set(res ${out}/${stem}.res)
  set(src ${out}/${stem}_version.cpp)
  add_custom_command(
    OUTPUT ${res}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    # llvm-rc reads any argument that starts with "/" as an option, so an
    # absolute path such as /check/... would parse as /C; "--" ends options.
    COMMAND ${ZANDOR_LLVM_RC} -L 0x409 /FO ${res} -- ${rc}
    DEPENDS ${rc}
    COMMENT "Compiling version resource ${stem}.rc"
    VERBATIM)
  add_custom_command(
    OUTPUT ${src}
    COMMAND ${CMAKE_COMMAND} -DRES=${res} -DOUT=${src} -DSECTION=${ZANDOR_VERSION_SECTION}
            -P ${_zandor_version_dir}/ExtractVersionResource.cmake
    DEPENDS ${res} ${_zandor_version_dir}/ExtractVersionResource.cmake
    COMMENT "Embedding version resource ${stem}.res"
    VERBATIM)
  target_sources(${target} PRIVATE ${src})
  # Tests compare the embedded bytes with the compiler's own output.
  set_target_properties(${target} PROPERTIES ZANDOR_VERSION_RES ${res})
endfunction()
