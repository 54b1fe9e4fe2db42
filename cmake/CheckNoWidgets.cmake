# Run by the test test_core_libraries:
#   cmake -DBIN_DIR=<program folder> -DFILES=<file;file...> -P CheckNoWidgets.cmake
# Fails when one of FILES, or any widget-free library of the program folder (lib*Core.so),
# needs, directly or through another library, Qt Widgets, Qt Print Support, Qt WebEngine or
# libxlsxwriter, or when ldd cannot resolve what it needs.
find_program(LDD ldd REQUIRED)
file(GLOB cores "${BIN_DIR}/lib*Core.so")
set(files ${FILES} ${cores})
list(REMOVE_DUPLICATES files)

set(failures)
foreach(f IN LISTS files)
  if(NOT EXISTS "${f}")
    list(APPEND failures "${f}: missing")
    continue()
  endif()
  execute_process(COMMAND ${LDD} "${f}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(APPEND failures "${f}: ldd failed: ${err}")
    continue()
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    string(TOLOWER "${line}" lower)
    if(lower MATCHES "not found")
      list(APPEND failures "${f}: ${line}")
    elseif(lower MATCHES "libqt6widgets|libqt6printsupport|libqt6webengine|libxlsxwriter")
      string(STRIP "${line}" line)
      list(APPEND failures "${f}: ${line}")
    endif()
  endforeach()
  message(STATUS "${f}: no widget library")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Libraries that must not be loaded here:\n  ${text}")
endif()
