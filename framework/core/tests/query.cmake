vireo_add_test(NAME test_kvx_query SOURCES tests/test_query.cpp tests/test_query_qbe.cpp LIBS KVXLib50 GUI)
