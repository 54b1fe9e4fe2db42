# Tests of the backup archive. The reader's fuzzer is built only on request, with clang:
#   cmake -DVIREO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ ...
#   cmake --build ... --target fuzz_archive_reader
#   mkdir -p corpus && build/tests/fuzz_archive_reader -dict=components/tests/fuzz_archive_reader.dict corpus
vireo_add_test(NAME test_archive
  SOURCES tests/test_archive_format.cpp tests/test_archive_backup.cpp tests/test_archive_restore.cpp
          tests/test_archive_malformed.cpp tests/test_archive_support.cpp
  LIBS QorLib ZLIB::ZLIB)

option(VIREO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(VIREO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Coverage for the fuzzer comes from the library itself.
  target_compile_options(QorLib PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(QorLib PRIVATE -fsanitize=address,undefined)
  add_executable(fuzz_archive_reader tests/fuzz_archive_reader.cpp)
  target_compile_options(fuzz_archive_reader PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_archive_reader PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_archive_reader PRIVATE QorLib)
  set_target_properties(fuzz_archive_reader PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
elseif(VIREO_FUZZ)
  message(WARNING "VIREO_FUZZ needs clang; the archive fuzzer is not built")
endif()
