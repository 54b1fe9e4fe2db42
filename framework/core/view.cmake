# The navigator, the page control, the data-aware controls under the framework's names, and
# the guard that shows the errors of the user's commands.
list(APPEND KVX_SOURCES
  src/KvxGuard.cpp
  src/KvxDBNavigator.cpp
  src/KvxNavButton.cpp
  src/KvxNavButton.h
  src/KvxDBPageControl.cpp
  include/kvx/KvxGuard.h
  include/kvx/KvxDBNavigator.h
  include/kvx/KvxDBPageControl.h
)
set(KVX_EXTRA_LIBS VireoUi VireoOs)
