vireo_add_test(NAME test_qor_checks
  SOURCES tests/test_clipper.cpp tests/test_trocacaracteres.cpp tests/test_critmatricula.cpp tests/test_competencia.cpp tests/test_qorstatementsql.cpp
  LIBS QorLib VireoDb)
