find_package(Qt6 REQUIRED COMPONENTS Test)
vireo_add_test(NAME test_messages_errors SOURCES tests/test_messages_errors.cpp LIBS KVXLib50)
vireo_add_test(NAME test_messages_window
  SOURCES tests/test_messages_window.cpp tests/test_messages_recorder.cpp tests/test_messages_desktop.cpp
  LIBS KVXLib50 Qt6::Test GUI)
