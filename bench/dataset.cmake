add_executable(bench_dataset bench_dataset.cpp)
target_link_libraries(bench_dataset PRIVATE VireoDb Qt6::Core)
