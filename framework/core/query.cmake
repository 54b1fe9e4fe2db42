# KvxQuery, KvxStoredProc and the framework's names for data sources, update statements and
# data-aware controls.
list(APPEND KVX_SOURCES
  src/KvxQuery.cpp
  src/KvxStoredProc.cpp
  include/kvx/KvxQuery.h
  include/kvx/KvxStoredProc.h
  include/kvx/KvxDataSource.h
  include/kvx/KvxUpdateSQL.h
  include/kvx/KvxdxDBGrid.h
  include/kvx/KvxdxDBTreeList.h
  include/kvx/KvxdxDBExtLookupEdit.h
  include/kvx/KvxdxDBEdit.h
  include/kvx/KvxdxMaskEdit.h
  include/kvx/KvxdxDBMemo.h
  include/kvx/KvxdxDBDateEdit.h
  include/kvx/KvxdxDBButtonEdit.h
  include/kvx/KvxdxDBCheckEdit.h
  include/kvx/KvxdxDBImageEdit.h
  include/kvx/KvxdxDBSpinEdit.h
  include/kvx/KvxdxDBPickEdit.h
  include/kvx/KvxdxDBCalcEdit.h
  include/kvx/KvxdxDBHyperLinkEdit.h
  include/kvx/KvxdxDBTimeEdit.h
  include/kvx/KvxdxDBCurrencyEdit.h
  include/kvx/KvxdxDBGraphicEdit.h
  include/kvx/KvxdxDBBlobEdit.h
  include/kvx/KvxdxDBMRUEdit.h
  include/kvx/KvxdxDBPopUpEdit.h
  include/kvx/KvxdxDBLookUpEdit.h
)
