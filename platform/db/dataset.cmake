# The cached-update data set over the layer: fields, data sources, update statements, stored
# procedures and the program's format settings.
set_target_properties(VireoDb PROPERTIES AUTOMOC ON)
target_sources(VireoDb PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src/FormatSettings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/Field.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/DataSet.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/DataSource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/Param.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/Query.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/UpdateSql.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/StoredProc.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/db/DataSet.h
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/db/DataSource.h
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/db/Query.h
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/db/UpdateSql.h
  ${CMAKE_CURRENT_SOURCE_DIR}/include/vireo/db/StoredProc.h
)
