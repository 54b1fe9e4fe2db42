list(APPEND KVX_SOURCES
  src/TrataErrosBDE.cpp
  include/kvx/TrataErrosBDE.h
  include/kvx/Ntconsts.h
)
