find_package(Qt6 REQUIRED COMPONENTS Test)
vireo_add_test(NAME test_kvx_view
  SOURCES tests/test_view_navigator.cpp tests/test_view_pagecontrol.cpp tests/test_view_configuration.cpp
          tests/test_view_errors.cpp
  LIBS KVXLib50 Qt6::Test GUI)
