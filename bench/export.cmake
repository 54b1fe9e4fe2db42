add_executable(bench_export bench_export.cpp)
target_link_libraries(bench_export PRIVATE WorksExportCore VireoLib50 VireoDb Qt6::Core)
