# Helpers that reach the host's main window (its components by name, the logged-in user).
# The file may be read before the library target exists; only the read after it counts.
if(NOT TARGET VireoLib50)
  return()
endif()
include_guard(DIRECTORY)

target_sources(VireoLib50 PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src/VireoLibMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/domain/VireoLibMain.h
)
target_link_libraries(VireoLib50 PUBLIC Qt6::Widgets)

if(VIREO_BUILD_TESTS)
  vireo_add_test(NAME test_vireolib_main
    SOURCES
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_vireolib_main.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/DomainFixture.cpp
    LIBS VireoLib50 GUI)
endif()
