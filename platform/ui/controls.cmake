# Data-aware controls, the data grid with its exports and printing, hidden-tab page controls.
list(APPEND VIREO_UI_SOURCES
  src/UiMessages.cpp include/vireo/ui/UiMessages.h
  src/TextFilter.cpp include/vireo/ui/TextFilter.h
  src/EditMask.cpp include/vireo/ui/EditMask.h
  src/FieldDataLink.cpp include/vireo/ui/FieldDataLink.h
  include/vireo/ui/DataAware.h
  src/DBEdit.cpp include/vireo/ui/DBEdit.h
  src/DBMaskEdit.cpp include/vireo/ui/DBMaskEdit.h
  src/DBDateEdit.cpp include/vireo/ui/DBDateEdit.h
  src/DBButtonEdit.cpp include/vireo/ui/DBButtonEdit.h
  src/DBMemo.cpp include/vireo/ui/DBMemo.h
  src/DBCheckBox.cpp include/vireo/ui/DBCheckBox.h
  src/DBLookupCombo.cpp include/vireo/ui/DBLookupCombo.h
  src/DBPickList.cpp include/vireo/ui/DBPickList.h
  src/DBSpinEdit.cpp include/vireo/ui/DBSpinEdit.h
  src/DBCurrencyEdit.cpp include/vireo/ui/DBCurrencyEdit.h
  src/DBGraphicEdit.cpp include/vireo/ui/DBGraphicEdit.h
  src/DBTreeList.cpp include/vireo/ui/DBTreeList.h
  src/PageControl.cpp include/vireo/ui/PageControl.h
  src/DataSetModel.cpp include/vireo/ui/DataSetModel.h
  src/GridColumn.cpp include/vireo/ui/GridColumn.h
  src/RowArrangement.cpp include/vireo/ui/RowArrangement.h
  src/GridSummary.cpp include/vireo/ui/GridSummary.h
  src/GridLayout.cpp include/vireo/ui/GridLayout.h
  src/GridTreeModel.cpp include/vireo/ui/GridTreeModel.h
  src/GridSnapshot.cpp include/vireo/ui/GridSnapshot.h
  src/DataGrid.cpp include/vireo/ui/DataGrid.h
  src/GridDrag.cpp src/GridDrag.h
  src/GridHeader.cpp src/GridHeader.h
  src/GridView.cpp src/GridView.h
  src/GroupPanel.cpp src/GroupPanel.h
  src/ColumnChooser.cpp src/ColumnChooser.h
  src/GridFooter.cpp src/GridFooter.h
  src/GridDelegate.cpp src/GridDelegate.h
  src/GridExport.cpp include/vireo/ui/GridExport.h include/vireo/ui/ExportError.h
  src/GridPrinter.cpp include/vireo/ui/GridPrinter.h
)

# The spreadsheet export writes real .xlsx workbooks through libxlsxwriter.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
set(VIREO_UI_EXTRA_LIBS VireoOs Qt6::PrintSupport PkgConfig::XLSXWRITER)
