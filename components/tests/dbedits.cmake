find_package(Qt6 REQUIRED COMPONENTS Test)
vireo_add_test(NAME test_qor_dbedits SOURCES tests/test_dbedits.cpp LIBS QorLib KVXLib50 VireoUi Qt6::Test GUI)
