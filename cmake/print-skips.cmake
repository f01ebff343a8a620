# Run by CTest after its summary (CTestCustom.cmake): the reason each skipped
# test left in DIR, one line each, since the summary names skipped tests only.
file(GLOB reasons "${DIR}/*")
foreach(file ${reasons})
  file(STRINGS "${file}" lines)
  foreach(line ${lines})
    message("skipped: ${line}")
  endforeach()
endforeach()
