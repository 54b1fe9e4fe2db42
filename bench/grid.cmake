add_executable(bench_grid bench_grid.cpp)
target_link_libraries(bench_grid PRIVATE VireoUi VireoDb Qt6::Widgets)
