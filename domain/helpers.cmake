# Paths, processes and general helpers of the library.
# The file may be read before the library target exists; only the read after it counts.
if(NOT TARGET VireoLib50)
  return()
endif()
include_guard(DIRECTORY)

set_target_properties(VireoLib50 PROPERTIES AUTOMOC ON)
target_sources(VireoLib50 PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src/Paths.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/SystemPrinterStatus.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/SystemPrinterStatus.h
  ${CMAKE_CURRENT_SOURCE_DIR}/src/TfrmStatus.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/domain/Paths.h
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/domain/AppPathOverride.h
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/domain/PrinterStatus.h
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/domain/FileDialogHook.h
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/domain/TfrmStatus.h
)
target_link_libraries(VireoLib50 PUBLIC VireoOs Qt6::Widgets Qt6::PrintSupport)
if(WIN32)
  target_link_libraries(VireoLib50 PRIVATE shell32) # CommandLineToArgvW
endif()

if(VIREO_BUILD_TESTS)
  vireo_add_test(NAME test_paths
    SOURCES
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_paths.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_paths_status.cpp
    LIBS VireoLib50 GUI)
endif()
