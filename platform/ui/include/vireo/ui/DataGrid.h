#pragma once

#include "vireo/db/DataSource.h"
#include "vireo/ui/GridColumn.h"
#include "vireo/ui/GridLayout.h"
#include "vireo/ui/GridSnapshot.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QModelIndex;
class QStyleOptionViewItem;
class QTreeView;


namespace vireo::ui {

class DataSetModel;
class GridTreeModel;
class GridHeader;
class GridView;
class GroupPanel;
class ColumnChooser;
class GridFooter;
class FieldDataLink;
class GridArrangement;

// The data grid over a data source: columns bound to fields, sorting by clicking headers
// (Shift adds a column, Ctrl takes one away), a group panel where a header dropped groups the
// rows (groups open and close), a column chooser holding the hidden columns, a summary footer
// and group footers, whole-row and multiple selection, in-place editing, and a layout kept in
// a section of an INI file. The grid's focused row is the data set's current row.
class DataGrid : public QWidget
{
    Q_OBJECT
    // Found by name, so that a page can open the data set its grid shows.
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)

public:
    struct Options
    {
        bool groupPanel = true;     // the panel above the headers
        bool footer = false;        // summary footer under the rows
        bool groupFooters = false;  // a footer row closing every group
        bool multiSort = true;      // Shift+click adds a sort column
        bool columnMoving = true;
        bool columnSizing = true;
        bool rowSelect = true;      // the whole row is selected
        bool multiSelect = false;
        bool editing = false;       // cells edited in place
        bool inserting = false;     // the Insert key adds a row
        bool deleting = false;      // Ctrl+Delete deletes the row (or the selected rows)
        bool confirmDelete = true;
        bool loadAllRows = false;   // reads the whole result when the data set opens
        bool cancelOnExit = false;  // leaving the grid cancels a new row nothing was typed into
        bool autoExpandGroups = false; // groups open when the rows are regrouped
    };

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    db::DataSource *dataSource() const;
    void setDataSource(db::DataSource *source);
    db::DataSet *dataSet() const;
    // Names the data source to whoever looks for the data-aware controls of a window.
    FieldDataLink *dataLink() const { return m_link; }

    const Options &options() const { return m_options; }
    void setOptions(const Options &options);

    // --- columns
    GridColumn *addColumn(const QString &fieldName);
    // One column per visible field of the data set (what an empty grid shows).
    void createDefaultColumns();
    void clearColumns();
    int columnCount() const;
    GridColumn *column(int index) const;
    GridColumn *columnByField(const QString &fieldName) const;
    // Field names of the shown columns, left to right.
    QStringList visibleColumns() const;
    // Field names of every column in screen order (hidden ones where they were).
    QStringList columnOrder() const;
    void moveColumn(const QString &fieldName, int visualIndex);
    int columnWidth(const QString &fieldName) const;

    // The field that identifies a row (kept selected and focused across a new reading).
    const QString &keyFieldName() const { return m_keyFieldName; }
    void setKeyFieldName(const QString &name) { m_keyFieldName = name; }

    // --- sorting and grouping
    struct SortColumn
    {
        QString fieldName;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    std::vector<SortColumn> sortColumns() const;
    void setSortColumns(const std::vector<SortColumn> &columns);
    // What a header click does: sorts by that column alone, or adds it (or turns it round).
    void sortBy(const QString &fieldName, bool addToSort);
    void removeSort(const QString &fieldName);
    void clearSort();
    QStringList groupColumns() const;
    // Groups by the column at position (-1: innermost). Grouped columns leave the headers.
    void groupBy(const QString &fieldName, int position = -1);
    void ungroup(const QString &fieldName, int visualIndex = -1);
    void clearGrouping();
    bool isGrouped() const;
    void fullExpand();
    void fullCollapse();
    // Sorts again rows that were changed since (otherwise done when the loop is idle).
    void rearrange();

    // --- texts of the grid's own parts
    void setGroupPanelText(const QString &text);
    QString groupPanelText() const;
    void setColumnChooserCaption(const QString &caption);
    void setColumnChooserHeadersCaption(const QString &caption);
    void setDeleteConfirmationText(const QString &text) { m_deleteConfirmation = text; }

    // --- column chooser
    void showColumnChooser();
    void hideColumnChooser();
    bool isColumnChooserVisible() const;
    // Takes a column out of the chooser into the headers (what dragging does); false when
    // the column is locked.
    bool showColumn(const QString &fieldName, int visualIndex = -1);
    void hideColumn(const QString &fieldName);

    // --- layout
    GridLayout layout() const;
    void applyLayout(const GridLayout &layout);
    // The layout as the owner set the grid up, before anything the user changed.
    void storeDefaultLayout();
    void restoreDefaultLayout();
    // In a section of an INI file; load returns false when the file holds no layout.
    void saveLayout(const QString &iniFileName, const QString &section) const;
    bool loadLayout(const QString &iniFileName, const QString &section);

    // --- rows
    // The data set rows selected, in display order (the focused row when none is).
    std::vector<int> selectedRows() const;
    void selectAll();
    // Deletes the focused row, or the selected rows, after the confirmation.
    void deleteSelection();
    // Leaves in-place editing, writing what was typed; false when the value was refused.
    bool closeEditor();
    // The rows as shown, for exports and printing (every row, groups open or not).
    GridSnapshot snapshot() const;

    QTreeView *view() const;
    // The columns, sort and grouping that the grid and its parts share.
    GridArrangement *arrangement() const { return m_arrangement; }
    GridTreeModel *treeModel() const { return m_tree; }
    DataSetModel *dataModel() const { return m_model; }

    // Keys pressed in the rows go here first; returning true stops the grid's own handling.
    std::function<bool(QKeyEvent *event)> onKeyDown;
    // Lets the owner change colours or font of a data cell before it is drawn.
    std::function<void(int sourceRow, const GridColumn &column, QStyleOptionViewItem &option)> onCustomDrawCell;

signals:
    void rowDoubleClicked(int sourceRow);
    void groupingChanged();
    void sortingChanged();
    void columnsChanged();
    void columnChooserVisibilityChanged(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void columnChanged(GridColumn *column);
    void syncColumns();
    void applyColumnToHeader(int index);
    // Pixels the column of the tree's branches gets beyond its width while rows are grouped:
    // the indentation of its cells under the groups, which would otherwise cut their text.
    int groupIndent(int logical) const;
    void applyArrangement();
    int logicalOf(const QString &fieldName) const;
    void updateHeaderVisibility();
    void onCurrentChanged(const QModelIndex &current);
    void onDataSetRowChanged(int row);
    void saveViewState();
    void restoreViewState();
    void onDataSetOpened();
    bool handleKey(QKeyEvent *event);
    void refreshChooser();
    void notifyColumnsChanged();
    QString keyOfRow(int sourceRow) const;
    int rowOfKey(const QString &key) const;

    Options m_options;
    FieldDataLink *m_link;
    GridArrangement *m_arrangement;
    QPointer<db::DataSource> m_source;
    DataSetModel *m_model = nullptr;
    GridTreeModel *m_tree = nullptr;
    GridView *m_view = nullptr;
    GridHeader *m_header = nullptr;
    GroupPanel *m_groupPanel = nullptr;
    GridFooter *m_footer = nullptr;
    ColumnChooser *m_chooser = nullptr;
    QString m_keyFieldName;
    QString m_deleteConfirmation;
    std::optional<GridLayout> m_defaultLayout;
    bool m_syncing = false;   // the view follows the data set, not the other way round
    bool m_settingUp = false;
    // Kept across a new arrangement of the rows.
    QStringList m_expanded;
    QString m_currentKey;
    int m_currentRow = -1;
    QStringList m_selectedKeys;
    std::vector<int> m_selectedRowsSaved;
};

} // namespace vireo::ui
