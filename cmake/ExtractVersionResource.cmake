# cmake -DRES=<file.res> -DOUT=<file.cpp> -DSECTION=<name> -P ExtractVersionResource.cmake
#
# Walks the entries of a .res file and writes the data of the version entry
# (type 16, name 1) as a C++ array placed in SECTION. `used` and `retain`
# keep it through --gc-sections; the section is allocated, so strip keeps it.

function(read_le hex offset bytes result)
  math(EXPR pos "${offset} * 2")
  math(EXPR len "${bytes} * 2")
  string(SUBSTRING "${hex}" ${pos} ${len} raw)
  set(value 0)
  math(EXPR last "${bytes} - 1")
  foreach(i RANGE ${last} 0 -1)
    math(EXPR p "${i} * 2")
    string(SUBSTRING "${raw}" ${p} 2 byte)
    math(EXPR value "(${value} << 8) + 0x${byte}")
  endforeach()
  set(${result} ${value} PARENT_SCOPE)
endfunction()

file(READ "${RES}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")

set(offset 0)
set(found "")
while(offset LESS size)
  math(EXPR header_end "${offset} + 8")
  if(header_end GREATER size)
    break()
  endif()
  read_le("${hex}" ${offset} 4 data_size)
  math(EXPR p "${offset} + 4")
  read_le("${hex}" ${p} 4 header_size)
  math(EXPR data_at "${offset} + ${header_size}")
  math(EXPR data_end "${data_at} + ${data_size}")
  if(header_size LESS 16 OR data_end GREATER size)
    message(FATAL_ERROR "${RES}: damaged resource entry at byte ${offset}")
  endif()
  # Type and name are ordinals (0xFFFF, id) in a version entry.
  math(EXPR p "${offset} + 8")
  read_le("${hex}" ${p} 4 type)
  math(EXPR p "${offset} + 12")
  read_le("${hex}" ${p} 4 name)
  if(type EQUAL 0x10FFFF AND name EQUAL 0x1FFFF)
    math(EXPR pos "${data_at} * 2")
    math(EXPR len "${data_size} * 2")
    string(SUBSTRING "${hex}" ${pos} ${len} found)
    break()
  endif()
  math(EXPR offset "(${data_end} + 3) / 4 * 4")
endwhile()

if(found STREQUAL "")
  message(FATAL_ERROR "${RES}: no version entry (type 16, name 1)")
endif()

string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${found}")
set(row "")
foreach(i RANGE 15)
  string(APPEND row "0x[0-9a-f][0-9a-f],")
endforeach()
string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUT}.tmp"
"// Generated from ${RES}; do not edit.
extern \"C\" __attribute__((section(\"${SECTION}\"), used, retain, aligned(4)))
const unsigned char zandor_version_resource[] = {
    ${bytes}
};
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
