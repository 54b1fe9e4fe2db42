# Tests of the version reader, Enter as Tab and the checksums.

# A small program of our own that carries a version block made by qor_add_version_block.
add_executable(fileinfo_sample tests/fileinfo_sample.c)
set_target_properties(fileinfo_sample PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
qor_add_version_block(TARGET fileinfo_sample
  COMPANY "Prefeitura Municipal de São Tomé das Letras"
  DESCRIPTION "Amostra de bloco de versão"
  PRODUCT "Vireo"
  COPYRIGHT "© Prefeitura"
  COMMENTS "Só para os testes")

vireo_add_test(NAME test_fileversion SOURCES tests/test_fileversion.cpp LIBS QorLib)
# The test program reads its own version with VersionInfo.
qor_add_version_block(TARGET test_fileversion VERSION 5.0.1.3
  COMPANY "Prefeitura" DESCRIPTION "Testes do leitor de versão" PRODUCT "Vireo")
add_dependencies(test_fileversion fileinfo_sample)
target_compile_definitions(test_fileversion PRIVATE
  QOR_SAMPLE_EXE="$<TARGET_FILE:fileinfo_sample>"
  VIREO_PROJECT_VERSION="${CMAKE_PROJECT_VERSION}")

vireo_add_test(NAME test_enterastab SOURCES tests/test_enterastab.cpp LIBS QorLib GUI)
vireo_add_test(NAME test_checksum SOURCES tests/test_checksum.cpp LIBS QorLib)
