target_sources(vireo-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_exportar.cpp)
target_link_libraries(vireo-cli PRIVATE WorksExportCore VireoLib50 VireoDb)
