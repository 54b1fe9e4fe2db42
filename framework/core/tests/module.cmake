# Tiny module files for the loader tests, in a directory of their own.
set(KVX_FIXTURE_MODULE_DIR ${CMAKE_BINARY_DIR}/tests/modules)
foreach(fixture GoodModule BrokenModule EmptyModule)
  add_library(${fixture} MODULE tests/fixtures/${fixture}.cpp)
  target_link_libraries(${fixture} PRIVATE KVXLib50)
  set_target_properties(${fixture} PROPERTIES PREFIX "" AUTOMOC ON
    LIBRARY_OUTPUT_DIRECTORY ${KVX_FIXTURE_MODULE_DIR})
endforeach()
vireo_add_test(NAME test_kvx_module SOURCES tests/test_module.cpp LIBS KVXLib50 GUI)
add_dependencies(test_kvx_module GoodModule BrokenModule EmptyModule)
target_compile_definitions(test_kvx_module PRIVATE KVX_FIXTURE_MODULE_DIR="${KVX_FIXTURE_MODULE_DIR}")
