vireo_add_test(NAME test_messages_errors SOURCES tests/test_messages_errors.cpp LIBS KVXLib50)
