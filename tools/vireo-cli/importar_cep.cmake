target_sources(vireo-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_importar_cep.cpp)
target_link_libraries(vireo-cli PRIVATE CepTablesCore VireoDb)
