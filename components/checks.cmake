# Check digits and registration-number edits, Clipper helpers and character filter,
# competência edits, SQL statement builder.
set(CMAKE_AUTOMOC ON)
list(APPEND QOR_SOURCES
  src/Clipper.cpp
  src/CodePages.cpp
  src/TrocaCaracteres.cpp
  src/CritMatricula.cpp
  src/MatriculaEdit.cpp include/qor/MatriculaEdit.h
  src/Competencia.cpp
  src/CompetenciaEdit.cpp include/qor/CompetenciaEdit.h
  src/FieldValues.cpp
  src/QorStatementSQL.cpp
  src/CapturaClipBoard.cpp
)
