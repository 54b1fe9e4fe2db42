find_package(Qt6 REQUIRED COMPONENTS Test)
vireo_add_test(NAME test_ui_controls
  SOURCES tests/test_controls.cpp tests/test_editmask.cpp tests/ui_test_support.h
  LIBS VireoUi Qt6::Test GUI)
vireo_add_test(NAME test_ui_grid
  SOURCES tests/test_grid.cpp tests/test_grid_export.cpp tests/grid_fixture.h tests/ui_test_support.h
          tests/XlsxReader.cpp tests/XlsxReader.h
  LIBS VireoUi Qt6::Test ZLIB::ZLIB GUI)
vireo_add_test(NAME test_ui_tree
  SOURCES tests/test_ui_tree.cpp tests/ui_test_support.h
  LIBS VireoUi Qt6::Test GUI)
