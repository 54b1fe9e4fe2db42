# vireo_add_test(NAME target SOURCES a.cpp b.cpp LIBS lib1 lib2 [GUI])
# One test binary per area; GUI tests get the offscreen Qt main from testsupport.
function(vireo_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE VireoTestSupportGui VireoTestMainGui ${T_LIBS})
  else()
    target_link_libraries(${T_NAME} PRIVATE VireoTestSupport VireoTestMain ${T_LIBS})
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VIREO_SOURCE_DIR=${CMAKE_SOURCE_DIR};VIREO_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
