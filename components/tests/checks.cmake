find_package(Qt6 REQUIRED COMPONENTS Test)
vireo_add_test(NAME test_qor_checks
  SOURCES tests/test_clipper.cpp tests/test_trocacaracteres.cpp tests/test_critmatricula.cpp tests/test_competencia.cpp tests/test_qorstatementsql.cpp
  LIBS QorLib VireoDb)
vireo_add_test(NAME test_qor_checks_edits
  SOURCES tests/test_checks_edits.cpp
  LIBS QorLib Qt6::Test GUI)
