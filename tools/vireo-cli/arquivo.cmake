target_sources(vireo-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_arquivo.cpp)
target_link_libraries(vireo-cli PRIVATE QorLib)
