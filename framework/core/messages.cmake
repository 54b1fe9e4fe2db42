list(APPEND KVX_SOURCES
  src/Messages.cpp
  src/MessageLayout.cpp
  src/MessageRecorder.cpp
  src/KvxMessageForm.cpp
  src/TrataErrosBDE.cpp
  src/ErrorText.cpp
  include/kvx/Messages.h
  include/kvx/MessageLayout.h
  include/kvx/MessageRecorder.h
  include/kvx/KvxMessageForm.h
  include/kvx/TrataErrosBDE.h
  include/kvx/ErrorText.h
  include/kvx/Ntconsts.h
)
