list(APPEND KVX_SOURCES
  src/KvxModuleInterface.cpp
  src/KvxClassRegistry.cpp
  src/KvxPackage.cpp
  src/KvxViewForm.cpp
  include/kvx/KvxModuleInterface.h
  include/kvx/KvxViewForm.h
)
