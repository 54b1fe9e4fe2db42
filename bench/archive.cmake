add_executable(bench_archive bench_archive.cpp)
target_link_libraries(bench_archive PRIVATE QorLib ZLIB::ZLIB Qt6::Core)
