find_package(Qt6 REQUIRED COMPONENTS Test)
# The spreadsheet export is read back with the platform tests' reader.
vireo_add_test(NAME test_kvx_forms
  SOURCES tests/test_forms_view.cpp tests/test_forms_grid.cpp tests/test_forms_rules.cpp tests/forms_fixture.h
          ${CMAKE_SOURCE_DIR}/platform/ui/tests/XlsxReader.cpp
  LIBS KVXForms50 Qt6::Test ZLIB::ZLIB GUI)
target_include_directories(test_kvx_forms PRIVATE ${CMAKE_SOURCE_DIR}/platform/ui/tests)
set_target_properties(test_kvx_forms PROPERTIES AUTOMOC ON)
