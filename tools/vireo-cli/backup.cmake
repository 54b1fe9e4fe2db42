# The register's copy and restore: copiar-banco, restaurar-banco.
target_sources(vireo-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cmd_backup.cpp)
target_link_libraries(vireo-cli PRIVATE BackupCore)
