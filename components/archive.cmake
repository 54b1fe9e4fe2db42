# Backup archive (TBackupFile): packs files into ".bks" archives and restores them.
list(APPEND QOR_SOURCES
  src/BackupFile.cpp include/qor/BackupFile.h
  src/BackupFileArchiveFlag.cpp
  src/BackupFileCodec.cpp
  src/BackupFileCollector.cpp
  src/BackupFileDosTime.cpp
  src/BackupFileReplacingFile.cpp
)
