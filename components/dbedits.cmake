# Data-aware registration-number and competência edits.
set(CMAKE_AUTOMOC ON)
list(APPEND QOR_SOURCES
  include/qor/DBLinkedEdit.h
  src/DBMatricula.cpp include/qor/DBMatricula.h
  src/DBCompetencia.cpp include/qor/DBCompetencia.h
)
