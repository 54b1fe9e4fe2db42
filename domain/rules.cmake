# Validation rules of works and owners, the HTML view check, character and number helpers.
# The file may be read before the library target exists; only the read after it counts.
if(NOT TARGET VireoLib50)
  return()
endif()
include_guard(DIRECTORY)

target_sources(VireoLib50 PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src/NumberText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/Criticas.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/VerificaIE.cpp
)
target_link_libraries(VireoLib50 PUBLIC KVXLib50 QorLib)

if(VIREO_BUILD_TESTS)
  vireo_add_test(NAME test_criticas_numeros
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_criticas_numeros.cpp
    LIBS VireoLib50)
  vireo_add_test(NAME test_criticas
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_criticas.cpp
    LIBS VireoLib50)
endif()
