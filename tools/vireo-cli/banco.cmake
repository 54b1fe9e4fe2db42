# The register's database commands: criar-banco, versao-banco, atualizar-banco, info-banco.
target_sources(vireo-cli PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cmd_banco.cpp)
target_link_libraries(vireo-cli PRIVATE VireoLib50 VireoOs)

if(VIREO_BUILD_TESTS)
  vireo_add_test(NAME test_cli_banco
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_cli_banco.cpp
    LIBS VireoLib50)
  target_compile_definitions(test_cli_banco PRIVATE VIREO_CLI_EXE="$<TARGET_FILE:vireo-cli>")
  add_dependencies(test_cli_banco vireo-cli)
endif()
