add_executable(bench_cep bench_cep.cpp)
target_link_libraries(bench_cep PRIVATE CepTablesCore VireoLib50 KVXLib50 VireoDb Qt6::Widgets)
add_dependencies(bench_cep CepTables50)
