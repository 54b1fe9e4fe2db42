list(APPEND KVX_SOURCES
  src/KvxModuleInterface.cpp
  src/KvxClassRegistry.cpp
  src/KvxPackage.cpp
  src/KvxViewForm.cpp
  src/TMenuBar.cpp
  include/kvx/TMenuBar.h
  include/kvx/KvxModuleInterface.h
  include/kvx/KvxViewForm.h
)
