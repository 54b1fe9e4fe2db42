#pragma once

#include "vireo/db/Field.h"
#include "vireo/db/FormatSettings.h"
#include "vireo/db/Value.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vireo::db {

class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert, SetKey };
enum class UpdateKind { Modify, Insert, Delete };
// What the update-error hook decides: pass the error on (Fail), end the apply silently
// (Abort), leave the row pending and go on (Skip), write the row again (Retry), count the
// row as written (Applied), or undo the row's change (as cancelUpdates does for it) and end
// the apply silently (Revert).
enum class UpdateAction { Fail, Abort, Skip, Retry, Applied, Revert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // text values match when they start with the value searched
};

// Rows in memory with the desktop data-set model: fields, a current row, the states browse,
// edit, insert and search key, the before/after events, and cached updates (posted and
// deleted rows kept as pending changes until they are applied, committed or cancelled).
// Query fills it from SQL; on its own it is an in-memory table of declared fields.
//
// Operations throw: DataSetError for what the user can act on, DbUsageError for misuse, the
// engine's FbError when writing fails, and Abort when an event refuses silently.
class DataSet : public QObject
{
    Q_OBJECT

public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // --- opening
    void open();
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    // Called by the owner once it has set the data set up (a form after building its
    // components). Nothing here; descendants bind to their environment.
    virtual void loaded() {}

    // --- fields
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const;
    Field *findField(const QString &name) const;
    // As findField; DataSetError when there is none.
    Field *fieldByName(const QString &name) const;
    std::vector<Field *> fields() const;
    // Fields for a ";"-separated list of names; DataSetError for a name that is not a field.
    std::vector<Field *> fieldList(const QString &names) const;
    // Declares a data field before opening so that its settings (label, format, events) are
    // there from the start; a query takes its type and size from its column. Declared fields
    // whose column is missing make open fail.
    Field *addField(const QString &name, FieldType type = FieldType::Unknown, int size = 0);
    Field *addCalculatedField(const QString &name, FieldType type, int size, Field::Calculation calc);
    Field *addLookupField(const QString &name, FieldType type, int size, DataSet *lookupDataSet,
                          const QString &lookupKeyFields, const QString &lookupResultField, const QString &keyFields);
    // Calculated and lookup fields and closed data sets only.
    void removeField(const QString &name);

    // --- navigation
    void first();
    void prior();
    void next();
    void last();
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const;
    // Every row (fetches what is left of the result).
    int recordCount();
    // 0-based index of the current row, -1 when there is none.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // Moves to the first row whose fields (";"-separated) hold the values; false (and no
    // move) when none does.
    bool locate(const QString &fieldNames, const std::vector<Value> &values, LocateOptions options = {});
    bool locate(const QString &fieldName, const Value &value, LocateOptions options = {});
    // The value of resultField at the first row matching, without moving; null when none.
    Value lookup(const QString &keyFields, const std::vector<Value> &values, const QString &resultField);

    // --- rows for grids (a result is read from the server in packets, as it is needed)
    int fetchedRowCount() const { return int(m_rows.size()); }
    bool isAllFetched() const { return m_allFetched; }
    // Reads the next packet; false when the result is exhausted.
    bool fetchMore();
    void fetchAll();
    Value valueAt(int row, const Field *field) const;
    QString displayTextAt(int row, const Field *field) const;
    UpdateStatus updateStatusAt(int row) const;

    // --- editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Posts a pending edit (or cancels one that changed nothing), leaving browse state.
    virtual void checkBrowseMode();
    // Asks the controls to write what the user typed into the fields.
    void updateRecord();
    bool isModified() const { return m_modified; }
    // Search key: fields take the values of the key fields; gotoKey moves to that row.
    void setKey();
    bool gotoKey();
    const std::vector<Field *> keyFieldList() const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Whether rows can be inserted, changed and deleted.
    virtual bool canModify() const;

    // --- cached updates
    bool cachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool cached);
    bool updatesPending() const { return !m_pending.empty(); }
    UpdateStatus updateStatus() const;
    // Writes the pending changes (posted rows) in order, through writeRecord. Without cached
    // updates rows are written when posted and there is never anything pending. A row already
    // written by an earlier apply is not written again until forgetApply or commitUpdates;
    // until then it cannot be changed or deleted.
    virtual void applyCachedUpdates();
    // The applies so far; forgetApply(mark) makes the rows written by later applies pending to
    // be written again (their transaction was rolled back), with nothing of what the database
    // returned for them kept.
    int applyMark() const { return m_applyCount; }
    void forgetApply(int mark);
    // The written changes become the rows' original values; new keys come in.
    void commitUpdates();
    // Every pending change not yet written undone: changed rows back, new rows gone, deleted
    // rows back.
    void cancelUpdates();
    // The pending change of the current row alone undone (a row being edited is left alone).
    void revertRecord();

    // --- controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    std::vector<DataSource *> dataSources() const;

    // --- master/detail
    // The data source of this data set's master, if it has one.
    virtual DataSource *masterSource() const { return nullptr; }
    // Data sets whose master source shows this one.
    std::vector<DataSet *> detailDataSets() const;
    // Pairs of master and detail fields that link this detail to its master.
    virtual void detailLinkFields(std::vector<Field *> &masterFields, std::vector<Field *> &detailFields);

    const FormatSettings &formatSettings() const;
    void setFormatSettings(const FormatSettings &settings) { m_formats = settings; }

    // Events, as the owner sets them. A before-event throws Abort (abortSilently) to refuse.
    std::function<void(DataSet &)> beforeOpen, afterOpen, beforeClose, afterClose;
    std::function<void(DataSet &)> beforeInsert, afterInsert, beforeEdit, afterEdit;
    std::function<void(DataSet &)> beforePost, afterPost, beforeCancel, afterCancel;
    std::function<void(DataSet &)> beforeDelete, afterDelete, beforeScroll, afterScroll;
    std::function<void(DataSet &)> onNewRecord;
    // A row cannot be written while applying: the data set is positioned on the row (its
    // fields read it); action starts as Fail.
    std::function<void(DataSet &, const std::exception &, UpdateKind, UpdateAction &)> onUpdateError;

protected:
    // Hooks of the events; descendants extend them and call the base to run the event.
    virtual void doBeforeOpen();
    virtual void doAfterOpen();
    virtual void doBeforeClose();
    virtual void doAfterClose();
    virtual void doBeforeInsert();
    virtual void doAfterInsert();
    virtual void doBeforeEdit();
    virtual void doAfterEdit();
    virtual void doBeforePost();
    virtual void doAfterPost();
    virtual void doBeforeCancel();
    virtual void doAfterCancel();
    virtual void doBeforeDelete();
    virtual void doAfterDelete();
    virtual void doBeforeScroll();
    virtual void doAfterScroll();
    virtual void doOnNewRecord();
    virtual void doUpdateError(const std::exception &error, UpdateKind kind, UpdateAction &action);

    // Where rows come from and go to (Query): open the result and describe the columns
    // (bindColumns), read up to count more rows (addFetchedRow), release the result.
    struct ColumnDef
    {
        QString name;
        FieldType type = FieldType::Unknown;
        int size = 0;
        int scale = 0;
        QString origin;
    };
    virtual void openCursor();
    virtual bool fetchRows(int count);
    virtual void closeCursor() {}
    // Writes the row the data set is positioned on (its fields read new and old values).
    // Returns values the database gave the row (names and values), taken in on commit.
    virtual std::vector<std::pair<QString, Value>> writeRecord(UpdateKind kind);
    // Whether a written row is kept pending (cached updates) or written at once.
    virtual bool writesPending() const { return m_cachedUpdates; }

    void bindColumns(const std::vector<ColumnDef> &columns);

    // The rows with their pending changes, taken out of the data set and put back (a detail
    // that keeps the rows of each master row apart). Refused while editing or while an apply
    // waits for its transaction. putRows replaces the rows and tells the controls; pending
    // changes keep the order of pendingOrder.
    struct RowImage
    {
        std::vector<Value> values;
        std::vector<Value> old;
        UpdateStatus status = UpdateStatus::Unmodified;
        int pendingOrder = -1;
    };
    std::vector<RowImage> takeRows();
    void putRows(std::vector<RowImage> rows);

    // For data sets that follow a master source of their own (Query registers itself).
    static void addDetailTo(DataSource *source, DataSet *detail);
    static void removeDetailFrom(DataSource *source, DataSet *detail);
    void addFetchedRow(std::vector<Value> &&values);
    void setAllFetched() { m_allFetched = true; }
    static constexpr int kPacketRows = 200;

    // Master rows changed: an open detail re-reads its rows.
    virtual void masterChanged() {}
    // The master's data source went away or changed (Query keeps its link).
    virtual void detachMaster(DataSource *) {}

private:
    friend class Field;
    friend class DataSource;
    struct Record;
    class RowScope;

    enum class Event { FieldChange, RecordChange, Scroll, Reset, RowInserted, RowRemoved, RowUpdated, State, Active, Fetched, UpdateRecord, FocusControl };

    Field *newField(const QString &name, FieldType type, FieldKind kind, int size);
    Value fieldValue(const Field &f) const;
    void setFieldValue(Field &f, const Value &v);
    Value oldFieldValue(const Field &f) const;
    const std::vector<Value> *activeValues() const;
    std::vector<Value> *writableValues();
    int dataColumnCount() const { return m_columnCount; }
    std::vector<Value> blankRow() const;

    void requireActive() const;
    void requireBrowse();
    void checkCanModify() const;
    bool ensureRow(int row);
    void moveTo(int row);
    void setState(DataSetState s);
    void beginInsert(bool append);
    void checkRequiredFields();
    void requireNotApplied(const Record &rec) const;
    void revertPending(Record *rec);
    void rowsReverted();
    void requireRowsMovable() const;
    void storeWrite(Record &rec, UpdateKind kind);
    void resetRows();
    void clearRows();
    bool matches(int row, const std::vector<Field *> &fields, const std::vector<Value> &values,
                 LocateOptions options) const;
    int findRow(const std::vector<Field *> &fields, const std::vector<Value> &values, LocateOptions options);

    void notify(Event e, Field *field = nullptr, int row = -1, int last = -1);
    void notifyDetails();
    void addSource(DataSource *s);
    void removeSource(DataSource *s);

    std::vector<std::unique_ptr<Field>> m_fields;
    int m_columnCount = 0;
    std::vector<std::unique_ptr<Record>> m_rows;
    std::vector<std::unique_ptr<Record>> m_deleted; // deleted rows waiting to be written
    std::vector<Record *> m_pending;                  // in the order of their first change
    std::vector<Value> m_editBuffer;                  // the row being edited or inserted
    std::vector<Value> m_keyBuffer;
    mutable const std::vector<Value> *m_readRow = nullptr; // a row read outside the current one
    mutable const Record *m_readRecord = nullptr;

    DataSetState m_state = DataSetState::Inactive;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_allFetched = true;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_cachedUpdates = false;
    int m_applyCount = 0;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    DataSetState m_stateWhenDisabled = DataSetState::Inactive;
    std::optional<FormatSettings> m_formats;
    std::vector<DataSource *> m_sources;
};

QString dataSetStateName(DataSetState state);

} // namespace vireo::db
