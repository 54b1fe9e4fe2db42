/*
 * Keeps a set of rows in memory with a cursor, edit buffer and change queue, and tells bound
 * DataSource objects what happened. Rows are owned by m_rows, or by m_deleted after a queued
 * deletion, while m_pending holds plain pointers to those same records in the order they are to be
 * written. Field reads and writes go through activeValues and writableValues, which pick the row,
 * edit buffer or key buffer from the state. Derived classes supply data through openCursor,
 * fetchRows and writeRecord; the versions here serve a purely in-memory set. Cached changes go
 * from post or deleteRecord to applyCachedUpdates, and then to commitUpdates once the transaction
 * has ended, or to forgetApply to make them writable again.
 */
#include "vireo/db/DataSet.h"

#include <utility>

#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/FbError.h"

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace vireo::db {

// One row, held through unique_ptr so that its address survives insertions and removals in m_rows
// and the move to m_deleted. m_pending and RowScope depend on that stable address.
struct DataSet::Record
{
    std::vector<Value> values;
    std::vector<Value> old; // as read, while the row has pending changes
    UpdateStatus status = UpdateStatus::Unmodified;
    bool isNew = false;     // being inserted, not posted yet
    bool applied = false;   // written by an applyCachedUpdates, not yet taken in by commitUpdates
    int appliedIn = 0;      // the applyCachedUpdates that wrote it (applyMark)
    // Index in m_rows at the moment of deletion, used by revertPending to put the row back; -1
    // while it was never deleted.
    int deletedAt = -1;
    // Column values handed back by writeRecord. They wait here until commitUpdates, so that values
    // from a transaction that fails never reach the row.
    std::vector<std::pair<QString, Value>> returned;
};

// Makes the fields read one row (a grid's row, a row being written) instead of the current.
class DataSet::RowScope
{
public:
    // Saves the row and record in force before replacing them, so scopes nest: a calculated field
    // that reads another row gets its own row back afterwards. The destructor restores them on an
    // exception too. The row vector must outlive the scope, since only its address is kept.
    RowScope(const DataSet *ds, const std::vector<Value> *row, const Record *rec)
        : m_ds(ds), m_row(ds->m_readRow), m_rec(ds->m_readRecord)
    {
        ds->m_readRow = row;
        ds->m_readRecord = rec;
    }
    ~RowScope()
    {
        m_ds->m_readRow = m_row;
        m_ds->m_readRecord = m_rec;
    }
    RowScope(const RowScope &) = delete;
    RowScope &operator=(const RowScope &) = delete;

private:
    const DataSet *m_ds;
    const std::vector<Value> *m_row;
    const Record *m_rec;
};

namespace {

QString describe(const DataSet *ds)
{
    // The leading space belongs to the name, so the messages that insert this text read correctly
    // with or without an object name.
    return ds->objectName().isEmpty() ? QString() : u' ' + ds->objectName();
}

UpdateKind kindOf(UpdateStatus s)
{
    switch (s) {
    case UpdateStatus::Inserted: return UpdateKind::Insert;
    case UpdateStatus::Deleted: return UpdateKind::Delete;
    default: return UpdateKind::Modify;
    }
}

} // namespace

// Starts with no fields of its own; they are declared with addField and its siblings or created by
// bindColumns on opening.
DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet()
{
    // Controls learn that there is no data set any more (and find none when they ask).
    const std::vector<DataSource *> sources = m_sources;
    // Emptied before the signals go out, so that a slot reacting to them finds no source still
    // listed here. The loop runs on the copy.
    m_sources.clear();
    for (DataSource *s : sources) {
        s->m_dataSet = nullptr;
        emit s->activeChanged(false);
        emit s->rowsReset();
    }
}

// ---------------------------------------------------------------- opening

void DataSet::open()
{
    if (isActive())
        return;
    // Outside the try block: if the handler throws, no cursor has been opened and there is nothing
    // to undo.
    doBeforeOpen();
    try {
        m_allFetched = false;
        openCursor();
    } catch (...) {
        // A failed opening leaves the set closed and empty. The state was never changed from
        // Inactive, so controls need no event.
        closeCursor();
        clearRows();
        // Must be set whenever the set is inactive: fetchMore returns at once on a closed set
        // without changing this flag, and ensureRow would loop forever on a false one.
        m_allFetched = true;
        throw;
    }
    m_state = DataSetState::Browse;
    m_modified = false;
    // openCursor has to deliver the first rows itself if there are any. With none loaded here the
    // set counts as empty, with no current row and both m_bof and m_eof true.
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    notify(Event::Active);
    notifyDetails();
    doAfterOpen();
    if (!isEmpty())
        doAfterScroll();
}

void DataSet::close()
{
    if (!isActive())
        return;
    // The last chance to save a row in edit or queued changes, because clearRows below discards
    // both without asking. An exception here keeps the set open.
    doBeforeClose();
    m_state = DataSetState::Inactive;
    closeCursor();
    clearRows();
    m_allFetched = true;
    notify(Event::Active);
    doAfterClose();
}

// Drops rows, queue and buffers together. m_pending points into the records owned by m_rows and
// m_deleted, so clearing those without it would leave dangling pointers. Field definitions and the
// column count stay.
void DataSet::clearRows()
{
    m_rows.clear();
    m_deleted.clear();
    m_pending.clear();
    m_editBuffer.clear();
    m_keyBuffer.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
}

void DataSet::openCursor()
{
    // In memory: the declared data fields are the columns, in their order.
    std::vector<ColumnDef> cols;
    for (const auto &f : m_fields)
        if (f->m_kind == FieldKind::Data)
            cols.push_back({f->m_name, f->m_type, f->m_size, f->m_scale, f->m_origin});
    bindColumns(cols);
    setAllFetched();
}

// Contract for derived classes: add up to the requested number of rows with addFetchedRow and
// return false when no more will come. Rows added by the call that returns false are still kept
// and announced by fetchMore.
bool DataSet::fetchRows(int) { return false; }

// Contract for derived classes: write the row that the fields currently read, throw on failure,
// and return name and value pairs that the database changed. An in-memory set has nowhere else to
// write, so it returns none.
std::vector<std::pair<QString, Value>> DataSet::writeRecord(UpdateKind) { return {}; }

// Matches the fields to the columns of an opened cursor and puts them in column order. A Field
// whose name matches a column is moved, not recreated, so pointers to it stay valid; undeclared
// data fields with no matching column are destroyed.
void DataSet::bindColumns(const std::vector<ColumnDef> &columns)
{
    // Names first: a second column of the same name becomes NAME_1, NAME_2...
    QStringList names;
    for (const ColumnDef &c : columns) {
        QString name = c.name;
        // Compares without regard to case, as field lookup does. Three columns named ID become ID,
        // ID_1 and ID_2: the third finds both ID and ID_1 taken and goes on to n = 2.
        for (int n = 1; names.contains(name, Qt::CaseInsensitive); ++n)
            name = c.name + u'_' + QString::number(n);
        names << name;
    }
    // Both checks come before any field is moved, so an exception leaves m_fields as it was.
    for (const auto &f : m_fields) {
        const bool column = names.contains(f->m_name, Qt::CaseInsensitive);
        if (f->m_kind == FieldKind::Data && f->m_declared && !column)
            throw DataSetError(u"Campo %1 não encontrado."_s.arg(f->m_name));
        if (f->m_kind != FieldKind::Data && column)
            throw DataSetError(u"O campo %1 é calculado e também coluna do comando."_s.arg(f->m_name));
    }
    std::vector<std::unique_ptr<Field>> ordered;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef &c = columns[i];
        const QString &name = names.at(qsizetype(i));
        auto it = std::find_if(m_fields.begin(), m_fields.end(), [&](const auto &f) {
            // The null test is needed because fields already taken by earlier columns leave empty
            // pointers in m_fields.
            return f && f->m_name.compare(name, Qt::CaseInsensitive) == 0;
        });
        std::unique_ptr<Field> f;
        if (it != m_fields.end())
            f = std::move(*it);
        else
            f.reset(new Field(this, name, c.type, FieldKind::Data, c.size));
        // The column's type, size and scale win over the declared ones. Only the origin can be
        // kept, when the field has its own.
        f->m_type = c.type;
        f->m_size = c.size;
        f->m_scale = c.scale;
        if (!f->m_ownOrigin)
            f->m_origin = c.origin;
        // Index into each row's value vector. Reads and writes check it against the row's size,
        // and a negative one means the field is bound to no column.
        f->m_column = int(i);
        f->m_bound = true;
        ordered.push_back(std::move(f));
    }
    // Calculated and lookup fields after the columns; fields of an earlier statement go.
    for (auto &f : m_fields)
        if (f && f->m_kind != FieldKind::Data)
            ordered.push_back(std::move(f));
    m_fields = std::move(ordered);
    m_columnCount = int(columns.size());
}

void DataSet::addFetchedRow(std::vector<Value> &&values)
{
    auto rec = std::make_unique<Record>();
    rec->values = std::move(values);
    // Forces the row to the bound width: missing values are filled with default ones and extra
    // ones cut, so each column index is valid in the stored row.
    rec->values.resize(size_t(m_columnCount));
    m_rows.push_back(std::move(rec));
}

// ---------------------------------------------------------------- fields

Field *DataSet::newField(const QString &name, FieldType type, FieldKind kind, int size)
{
    if (name.isEmpty())
        throw DbUsageError(u"Um campo precisa de nome."_s);
    if (findField(name))
        throw DbUsageError(u"O campo %1 já existe."_s.arg(name));
    if (isActive() && kind == FieldKind::Data)
        throw DbUsageError(u"Campos de dados são declarados com o conjunto de dados fechado."_s);
    m_fields.emplace_back(new Field(this, name, type, kind, size));
    Field *f = m_fields.back().get();
    // Makes bindColumns fail if the opened columns lack this field, instead of dropping it as it
    // does with fields it created itself.
    f->m_declared = true;
    return f;
}

Field *DataSet::addField(const QString &name, FieldType type, int size)
{
    return newField(name, type, FieldKind::Data, size);
}

Field *DataSet::addCalculatedField(const QString &name, FieldType type, int size, Field::Calculation calc)
{
    Field *f = newField(name, type, FieldKind::Calculated, size);
    f->setCalculation(std::move(calc));
    return f;
}

Field *DataSet::addLookupField(const QString &name, FieldType type, int size, DataSet *lookupDataSet,
                               const QString &lookupKeyFields, const QString &lookupResultField,
                               const QString &keyFields)
{
    Field *f = newField(name, type, FieldKind::Lookup, size);
    f->setLookup(lookupDataSet, lookupKeyFields, lookupResultField, keyFields);
    return f;
}

// Destroys the Field, so pointers to it become invalid. An unknown name is ignored, and a data
// field can go only while the set is closed, because its column index is in use while open.
void DataSet::removeField(const QString &name)
{
    auto it = std::find_if(m_fields.begin(), m_fields.end(),
                           [&](const auto &f) { return f->m_name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == m_fields.end())
        return;
    if ((*it)->m_kind == FieldKind::Data && isActive())
        throw DbUsageError(u"O campo %1 é coluna do comando aberto."_s.arg(name));
    m_fields.erase(it);
}

Field *DataSet::field(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw DbUsageError(u"Campo %1 inexistente."_s.arg(index));
    return m_fields[size_t(index)].get();
}

// Returns null for an unknown name; fieldByName is the variant that throws.
Field *DataSet::findField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field *DataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DataSetError(u"Campo %1 não encontrado."_s.arg(name));
    return f;
}

std::vector<Field *> DataSet::fields() const
{
    std::vector<Field *> out;
    out.reserve(m_fields.size());
    for (const auto &f : m_fields)
        out.push_back(f.get());
    return out;
}

// Splits a semicolon list, trimming names and skipping empty parts, so "A; B;;C" gives A, B and C.
// An unknown name throws, and an empty text gives an empty list.
std::vector<Field *> DataSet::fieldList(const QString &names) const
{
    std::vector<Field *> out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts)) {
        const QString name = n.trimmed();
        if (!name.isEmpty())
            out.push_back(fieldByName(name));
    }
    return out;
}

// Key fields in the order of m_fields. gotoKey takes its values and makes its comparison from one
// such list, so the two cannot get out of step.
const std::vector<Field *> DataSet::keyFieldList() const
{
    std::vector<Field *> out;
    for (const auto &f : m_fields)
        if (f->m_key)
            out.push_back(f.get());
    return out;
}

// Chooses the values that fields read. A row set by RowScope wins over the state; otherwise it is
// the key buffer, the edit buffer or the current stored row. Null means there is no row to read,
// which fieldValue turns into an empty Value.
const std::vector<Value> *DataSet::activeValues() const
{
    if (m_readRow)
        return m_readRow;
    switch (m_state) {
    case DataSetState::SetKey: return &m_keyBuffer;
    case DataSetState::Edit:
    case DataSetState::Insert: return &m_editBuffer;
    case DataSetState::Browse:
        if (m_current >= 0 && m_current < int(m_rows.size()))
            return &m_rows[size_t(m_current)]->values;
        return nullptr;
    case DataSetState::Inactive: break;
    }
    return nullptr;
}

// Ignores RowScope on purpose of the state alone: writing always goes to a buffer, never to a
// stored row. Null in Browse and Inactive makes setFieldValue refuse.
std::vector<Value> *DataSet::writableValues()
{
    switch (m_state) {
    case DataSetState::SetKey: return &m_keyBuffer;
    case DataSetState::Edit:
    case DataSetState::Insert: return &m_editBuffer;
    default: return nullptr;
    }
}

std::vector<Value> DataSet::blankRow() const { return std::vector<Value>(size_t(m_columnCount)); }

// Calculated and lookup values are worked out on every read and never stored. Both read their
// inputs through this data set, so under a RowScope they are computed for the scoped row and not
// for the current one.
Value DataSet::fieldValue(const Field &f) const
{
    switch (f.m_kind) {
    case FieldKind::Calculated:
        return f.m_calc ? f.m_calc(const_cast<DataSet &>(*this)) : Value();
    case FieldKind::Lookup: {
        DataSet *lookupSet = f.m_lookupDataSet;
        // A closed lookup set gives an empty value instead of an error, so the order in which the
        // two sets are opened does not matter for reading.
        if (!lookupSet || !lookupSet->isActive())
            return Value();
        std::vector<Value> keys;
        for (const QString &n : f.m_keyFields.split(u';', Qt::SkipEmptyParts)) {
            const Field *k = findField(n.trimmed());
            // An unknown key name contributes an empty value and keeps its place, so the later
            // keys still line up with the lookup key fields.
            keys.push_back(k ? k->value() : Value());
        }
        return lookupSet->lookup(f.m_lookupKeyFields, keys, f.m_lookupResultField);
    }
    case FieldKind::Data: break;
    }
    const std::vector<Value> *row = activeValues();
    if (!row || f.m_column < 0 || f.m_column >= int(row->size()))
        return Value();
    return (*row)[size_t(f.m_column)];
}

// Value before the changes, for instance to find the row when writing it. A new or inserted row
// has none. For a row read as 5 and posted as 7 while caching, status is Modified and old still
// holds 5; before the post, status is Unmodified and the stored values are themselves the old
// ones.
Value DataSet::oldFieldValue(const Field &f) const
{
    if (f.m_kind != FieldKind::Data || f.m_column < 0)
        return Value();
    const Record *rec = m_readRecord;
    if (!rec) {
        if (m_current < 0 || m_current >= int(m_rows.size()))
            return Value();
        rec = m_rows[size_t(m_current)].get();
    }
    if (rec->isNew || rec->status == UpdateStatus::Inserted)
        return Value();
    const auto &src = (rec->status == UpdateStatus::Unmodified) ? rec->values : rec->old;
    return f.m_column < int(src.size()) ? src[size_t(f.m_column)] : Value();
}

void DataSet::setFieldValue(Field &f, const Value &v)
{
    if (f.m_kind != FieldKind::Data)
        throw DbUsageError(u"O campo %1 é calculado e não recebe valores."_s.arg(f.m_name));
    std::vector<Value> *row = writableValues();
    if (!row)
        throw DataSetError(u"O conjunto de dados%1 não está em modo de edição ou inclusão."_s.arg(describe(this)));
    // A read-only field may still take a search value, since in SetKey only the key buffer is
    // written.
    if (f.m_readOnly && m_state != DataSetState::SetKey)
        throw DataSetError(u"O campo %1 não pode ser modificado."_s.arg(f.displayName()));
    if (f.m_column < 0 || f.m_column >= int(row->size()))
        throw DbUsageError(u"O campo %1 não está ligado a uma coluna."_s.arg(f.m_name));
    // Conversion and validation come before the store, so an exception from either leaves the
    // previous value in the buffer and m_modified untouched.
    const Value nv = f.convert(v);
    if (f.onValidate)
        f.onValidate(f, nv);
    (*row)[size_t(f.m_column)] = nv;
    // Search values are no change to the row. This flag decides in checkBrowseMode between posting
    // and cancelling.
    if (m_state != DataSetState::SetKey)
        m_modified = true;
    if (f.onChange)
        f.onChange(f);
    notify(Event::FieldChange, &f);
}

const FormatSettings &DataSet::formatSettings() const { return m_formats ? *m_formats : FormatSettings::current(); }

// ---------------------------------------------------------------- navigation

void DataSet::requireActive() const
{
    if (!isActive())
        throw DataSetError(u"O conjunto de dados%1 está fechado."_s.arg(describe(this)));
}

// Fetches packets until the index exists or the rows run out; false means there is no such row. A
// negative index fetches nothing. Asking for a row past the end therefore loads the whole set.
bool DataSet::ensureRow(int row)
{
    while (row >= int(m_rows.size()) && !m_allFetched)
        fetchMore();
    return row >= 0 && row < int(m_rows.size());
}

bool DataSet::fetchMore()
{
    if (m_allFetched || !isActive())
        return false;
    const int before = int(m_rows.size());
    if (!fetchRows(kPacketRows))
        m_allFetched = true;
    const int after = int(m_rows.size());
    // Announces the new rows as an inclusive range: with 100 rows before and 50 fetched, sources
    // hear 100 and 149.
    if (after > before)
        notify(Event::Fetched, nullptr, before, after - 1);
    return after > before;
}

void DataSet::fetchAll()
{
    while (!m_allFetched && isActive())
        fetchMore();
}

bool DataSet::isEmpty() const { return m_rows.empty(); }

// Loads all the rows to count them, which can be costly on a large result; isEmpty looks only at
// what is loaded.
int DataSet::recordCount()
{
    if (!isActive())
        return 0;
    fetchAll();
    return int(m_rows.size());
}

// Sets the position and announces it, without checking the index or firing the scroll hooks.
// Callers set m_bof and m_eof first, so that slots and detail sets see the final state.
void DataSet::moveTo(int row)
{
    m_current = row;
    notify(Event::Scroll, nullptr, row);
    notifyDetails();
}

void DataSet::first()
{
    requireActive();
    checkBrowseMode();
    doBeforeScroll();
    // Fetches if nothing is loaded yet, so that m_rows.empty() below really means a set without
    // rows.
    ensureRow(0);
    m_bof = true;
    m_eof = m_rows.empty();
    moveTo(m_rows.empty() ? -1 : 0);
    doAfterScroll();
}

void DataSet::last()
{
    requireActive();
    checkBrowseMode();
    doBeforeScroll();
    fetchAll();
    m_eof = true;
    // With a single row only m_eof becomes true here; both flags are true together just when there
    // is no row.
    m_bof = m_rows.empty();
    moveTo(int(m_rows.size()) - 1);
    doAfterScroll();
}

void DataSet::next() { moveBy(1); }
void DataSet::prior() { moveBy(-1); }

// Returns the distance really moved, with its sign. The end flags are raised by trying to pass an
// end, not by reaching it: in a five-row set next from row 3 goes to row 4 with m_eof false, and
// the following next returns 0 and sets it. From row 3 a move by 4 aims at 7, stops at 4 and
// returns 1.
int DataSet::moveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    // On an empty set both flags are true, so this returns before any index is computed from a
    // current row of -1.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    doBeforeScroll();
    m_bof = m_eof = false;
    int target = m_current + distance;
    if (distance > 0 && !ensureRow(target)) {
        target = int(m_rows.size()) - 1;
        m_eof = true;
    } else if (distance < 0 && target < 0) {
        target = 0;
        m_bof = true;
    }
    const int moved = target - m_current;
    if (moved != 0)
        moveTo(target);
    // Runs even if the position did not change, because the flags may have.
    doAfterScroll();
    return moved;
}

void DataSet::setCurrentRow(int row)
{
    requireActive();
    checkBrowseMode();
    // Checked before the scroll hooks, so a bad index changes no position. The check may fetch
    // rows up to the one asked for.
    if (!ensureRow(row))
        throw DbUsageError(u"Linha %1 inexistente."_s.arg(row));
    if (row == m_current)
        return;
    doBeforeScroll();
    m_bof = m_eof = false;
    moveTo(row);
    doAfterScroll();
}

// Compares one row with search values, paired by position; values missing at the end count as
// null. An empty field list matches any row. The options affect text fields only.
bool DataSet::matches(int row, const std::vector<Field *> &fields, const std::vector<Value> &values,
                      LocateOptions options) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field *f = fields[i];
        const Value have = valueAt(row, f);
        const Value &want = i < values.size() ? values[i] : Value();
        if (f->isText()) {
            // Empty text and null are the same value (empty text is stored as null).
            const QString a = db::isNull(have) ? QString() : have.toString();
            const QString b = db::isNull(want) ? QString() : want.toString();
            const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // The wanted text is the prefix: with partialKey, "Mar" finds "Maria". An empty wanted
            // text is a prefix of everything and so matches any row.
            if (options.partialKey ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                return false;
            continue;
        }
        // Outside text, null equals null and nothing else.
        if (db::isNull(want) || db::isNull(have)) {
            if (db::isNull(want) != db::isNull(have))
                return false;
            continue;
        }
        Value w;
        try {
            // Converted to the field's own type first, so that a number given as text can equal a
            // stored number.
            w = f->convert(want);
        } catch (const DataSetError &) {
            return false; // a value the field cannot hold matches no row
        }
        if (have != w)
            return false;
    }
    return true;
}

// Linear search from the first row, fetching as it goes. The first match wins and a failed search
// has loaded the whole set. The current position is not touched.
int DataSet::findRow(const std::vector<Field *> &fields, const std::vector<Value> &values, LocateOptions options)
{
    for (int row = 0; ensureRow(row); ++row)
        if (matches(row, fields, values, options))
            return row;
    return -1;
}

// A failed search leaves the position alone, though checkBrowseMode has already posted or
// cancelled the row in edit. A hit clears m_bof and m_eof and runs the scroll hooks even if the
// row was already current.
bool DataSet::locate(const QString &fieldNames, const std::vector<Value> &values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    const auto list = fieldList(fieldNames);
    const int row = findRow(list, values, options);
    if (row < 0)
        return false;
    doBeforeScroll();
    m_bof = m_eof = false;
    if (row != m_current)
        moveTo(row);
    doAfterScroll();
    return true;
}

bool DataSet::locate(const QString &fieldName, const Value &value, LocateOptions options)
{
    return locate(fieldName, std::vector<Value>{value}, options);
}

// Reads a value from the first matching row without moving the cursor, leaving edit mode or firing
// the scroll hooks. That lets lookup fields use a set that a control is showing at the same time.
Value DataSet::lookup(const QString &keyFields, const std::vector<Value> &values, const QString &resultField)
{
    if (!isActive())
        return Value();
    const auto list = fieldList(keyFields);
    const Field *result = fieldByName(resultField);
    const int row = findRow(list, values, {});
    return row < 0 ? Value() : valueAt(row, result);
}

Value DataSet::valueAt(int row, const Field *field) const
{
    if (row < 0 || row >= int(m_rows.size()) || !field)
        return Value();
    const Record *rec = m_rows[size_t(row)].get();
    // The row in edit shows its unposted values. While inserting, its stored record is still blank
    // and the buffer is the sole place with the data.
    const std::vector<Value> *values = (row == m_current && isEditing()) ? &m_editBuffer : &rec->values;
    RowScope scope(this, values, rec);
    return fieldValue(*field);
}

QString DataSet::displayTextAt(int row, const Field *field) const
{
    if (row < 0 || row >= int(m_rows.size()) || !field)
        return QString();
    const Record *rec = m_rows[size_t(row)].get();
    const std::vector<Value> *values = (row == m_current && isEditing()) ? &m_editBuffer : &rec->values;
    // The field formats itself, so the scope is needed to make it read this row instead of the
    // current one.
    RowScope scope(this, values, rec);
    return field->displayText();
}

UpdateStatus DataSet::updateStatusAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return UpdateStatus::Unmodified;
    return m_rows[size_t(row)]->status;
}

// ---------------------------------------------------------------- editing

void DataSet::setState(DataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    notify(Event::State);
}

bool DataSet::canModify() const { return isActive() && !m_readOnly; }

void DataSet::checkCanModify() const
{
    if (!canModify())
        throw DataSetError(u"Não é possível modificar um conjunto de dados somente leitura."_s);
}

void DataSet::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // The state itself has not changed, but the signal lets controls ask canModify again.
    notify(Event::State);
}

// Ends edit, insert or key mode before an operation that needs a settled row. If post throws, the
// exception stops the caller and the row stays in edit, so calls such as next do not move away
// from it.
void DataSet::checkBrowseMode()
{
    requireActive();
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        // Before the test of m_modified: text still held by a control may reach its field only
        // now. An insert left untouched is then cancelled and its row disappears.
        updateRecord();
        if (m_modified)
            post();
        else
            cancel();
        break;
    case DataSetState::SetKey:
        post();
        break;
    default:
        break;
    }
}

void DataSet::updateRecord()
{
    if (!isEditing())
        return;
    // Clears refusals left by an earlier call, which stops at the first one it finds and so may
    // leave others set.
    for (DataSource *s : m_sources)
        s->m_updateRefused = false;
    notify(Event::UpdateRecord);
    // A control whose value was refused keeps the row in edit: posting the field's previous
    // value instead would lose what the user typed without a word.
    for (DataSource *s : m_sources)
        if (std::exchange(s->m_updateRefused, false))
            abortSilently();
}

void DataSet::append() { beginInsert(true); }
void DataSet::insert() { beginInsert(false); }

void DataSet::beginInsert(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    // The before-event first: it may refuse silently what the data set would refuse aloud.
    doBeforeInsert();
    checkCanModify();
    doBeforeScroll();
    if (atEnd)
        fetchAll();
    // append goes after the last row; insert takes the place of the current one and pushes it
    // down. With no current row both give the end.
    const int pos = atEnd || m_current < 0 ? int(m_rows.size()) : m_current;
    auto rec = std::make_unique<Record>();
    rec->values = blankRow();
    rec->isNew = true;
    // The blank row takes its place in m_rows at once, so controls can show it. Its values stay in
    // m_editBuffer until post, and cancel removes it again.
    m_rows.insert(m_rows.begin() + pos, std::move(rec));
    m_current = pos;
    m_editBuffer = blankRow();
    m_bof = m_eof = false;
    setState(DataSetState::Insert);
    notify(Event::RowInserted, nullptr, pos);
    try {
        doOnNewRecord();
    } catch (...) {
        // A failing new-record handler must not leave a half-made row: the row is taken out, the
        // state goes back to Browse, and RowRemoved balances the RowInserted already sent.
        m_rows.erase(m_rows.begin() + m_current);
        if (m_current >= int(m_rows.size()))
            m_current = int(m_rows.size()) - 1;
        m_editBuffer.clear();
        m_modified = false;
        setState(DataSetState::Browse);
        notify(Event::RowRemoved, nullptr, pos);
        throw;
    }
    // Default values set by the new-record handler do not count as input, so leaving the row
    // without further changes cancels it.
    m_modified = false;
    notify(Event::RecordChange);
    notify(Event::Scroll, nullptr, m_current);
    notifyDetails();
    doAfterInsert();
    doAfterScroll();
}

void DataSet::edit()
{
    requireActive();
    if (isEditing())
        return;
    // Editing an empty set starts an insert, since there is no row to copy into the buffer.
    if (m_rows.empty()) {
        insert();
        return;
    }
    checkBrowseMode();
    doBeforeEdit();
    checkCanModify();
    // Editing works on a copy. The stored values stay as they were until post, which makes cancel
    // a matter of clearing the buffer and gives oldFieldValue its source.
    m_editBuffer = m_rows[size_t(m_current)]->values;
    m_modified = false;
    setState(DataSetState::Edit);
    doAfterEdit();
}

void DataSet::checkRequiredFields()
{
    // Read-only fields are exempt, as the user has no way to fill them.
    for (const auto &f : m_fields)
        if (f->m_kind == FieldKind::Data && f->m_required && !f->m_readOnly && f->isNull())
            throw DataSetError(u"O campo %1 deve ser informado."_s.arg(f->displayName()));
}

// Guards a row that was written but whose transaction is not settled. Changing it now would mix
// the new change with the one that commitUpdates is about to clear.
void DataSet::requireNotApplied(const Record &rec) const
{
    if (rec.applied)
        throw DataSetError(u"O registro já foi gravado e aguarda o fim da transação; "
                            "conclua-a antes de alterá-lo de novo."_s);
}

// Queues a posted row for a later applyCachedUpdates, keeping one entry per row however often it
// is posted.
void DataSet::storeWrite(Record &rec, UpdateKind kind)
{
    requireNotApplied(rec);
    if (kind == UpdateKind::Insert) {
        rec.status = UpdateStatus::Inserted;
    } else if (rec.status == UpdateStatus::Unmodified) {
        rec.old = rec.values;
        rec.status = UpdateStatus::Modified;
    }
    rec.isNew = false;
    rec.values = m_editBuffer;
    if (std::find(m_pending.begin(), m_pending.end(), &rec) == m_pending.end())
        m_pending.push_back(&rec);
}

void DataSet::post()
{
    requireActive();
    // Leaves key mode without searching; gotoKey does the search. The key buffer is kept until
    // setKey replaces it.
    if (m_state == DataSetState::SetKey) {
        setState(DataSetState::Browse);
        return;
    }
    if (!isEditing())
        return;
    updateRecord();
    // Ahead of the required-field check, so that the handler can still fill in missing values.
    doBeforePost();
    checkRequiredFields();
    Record &rec = *m_rows[size_t(m_current)];
    const UpdateKind kind = m_state == DataSetState::Insert ? UpdateKind::Insert : UpdateKind::Modify;
    if (writesPending()) {
        storeWrite(rec, kind);
    } else {
        std::vector<std::pair<QString, Value>> returned;
        {
            // Fields read the buffer as new values and, through the record, the stored row as old
            // ones. If writeRecord throws, nothing below runs: the row stays in edit with its
            // input intact.
            RowScope scope(this, &m_editBuffer, &rec);
            returned = writeRecord(kind);
        }
        rec.values = m_editBuffer;
        rec.isNew = false;
        // Values the database changed or generated replace those sent. They are laid over the
        // buffer's copy, so this must follow the assignment of rec.values; names without a column
        // are ignored.
        for (const auto &[name, value] : returned)
            if (const Field *f = findField(name); f && f->m_column >= 0)
                rec.values[size_t(f->m_column)] = value;
    }
    m_editBuffer.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    notify(Event::RowUpdated, nullptr, m_current);
    notify(Event::RecordChange);
    notifyDetails();
    doAfterPost();
}

// Drops the buffer. An edited row shows its stored values again, a row being inserted leaves
// m_rows, and key mode just ends.
void DataSet::cancel()
{
    if (m_state == DataSetState::SetKey) {
        m_keyBuffer.clear();
        setState(DataSetState::Browse);
        return;
    }
    if (!isEditing())
        return;
    doBeforeCancel();
    const bool inserting = m_state == DataSetState::Insert;
    const int row = m_current;
    if (inserting) {
        m_rows.erase(m_rows.begin() + row);
        // Cancelling an insert at the end leaves the index one past the last row, so it moves
        // back; with no rows left it becomes -1.
        if (m_current >= int(m_rows.size()))
            m_current = int(m_rows.size()) - 1;
        if (m_rows.empty())
            m_bof = m_eof = true;
    }
    m_editBuffer.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    if (inserting)
        notify(Event::RowRemoved, nullptr, row);
    notify(Event::RecordChange);
    notifyDetails();
    doAfterCancel();
}

void DataSet::deleteRecord()
{
    requireActive();
    // A row being inserted was never stored, so deleting it is the same as cancelling it.
    if (m_state == DataSetState::Insert || m_state == DataSetState::SetKey) {
        cancel();
        return;
    }
    if (m_rows.empty() || m_current < 0)
        throw DataSetError(u"Não é possível realizar esta operação em um conjunto de dados vazio."_s);
    updateRecord();
    doBeforeDelete();
    checkCanModify();
    doBeforeScroll();
    const int row = m_current;
    Record *rec = m_rows[size_t(row)].get();
    if (writesPending()) {
        requireNotApplied(*rec);
        // The database never saw this row, so its insert and its deletion cancel out and nothing
        // stays queued.
        if (rec->status == UpdateStatus::Inserted) {
            m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), rec), m_pending.end());
            m_rows.erase(m_rows.begin() + row);
        } else {
            if (rec->status == UpdateStatus::Unmodified)
                rec->old = rec->values;
            else
                rec->values = rec->old;
            rec->status = UpdateStatus::Deleted;
            rec->deletedAt = row;
            if (std::find(m_pending.begin(), m_pending.end(), rec) == m_pending.end())
                m_pending.push_back(rec);
            // Only the owner changes; the Record stays at its address, so the pointer in m_pending
            // remains valid. The erase then removes the empty slot.
            m_deleted.push_back(std::move(m_rows[size_t(row)]));
            m_rows.erase(m_rows.begin() + row);
        }
    } else {
        {
            RowScope scope(this, &rec->values, rec);
            // Written before the row is removed, so a refused delete leaves the row where it was.
            writeRecord(UpdateKind::Delete);
        }
        m_rows.erase(m_rows.begin() + row);
    }
    m_editBuffer.clear();
    m_modified = false;
    // The following row takes over the index, and may first have to be fetched. Deleting row 4 of
    // five, with no more to fetch, leaves four rows and moves the position to 3.
    ensureRow(row);
    if (m_current >= int(m_rows.size()))
        m_current = int(m_rows.size()) - 1;
    m_bof = m_eof = m_rows.empty();
    setState(DataSetState::Browse);
    notify(Event::RowRemoved, nullptr, row);
    notify(Event::Scroll, nullptr, m_current);
    notifyDetails();
    doAfterDelete();
    doAfterScroll();
}

void DataSet::setKey()
{
    requireActive();
    // Also ends a key mode already in progress, so each setKey starts with an empty key.
    checkBrowseMode();
    m_keyBuffer = blankRow();
    setState(DataSetState::SetKey);
}

bool DataSet::gotoKey()
{
    if (m_state != DataSetState::SetKey)
        throw DbUsageError(u"gotoKey sem setKey."_s);
    const auto keys = keyFieldList();
    if (keys.empty())
        throw DataSetError(u"O conjunto de dados%1 não tem campos chave."_s.arg(describe(this)));
    // The values are copied out before the buffer is cleared. From here the set is back in Browse
    // whether or not the search succeeds, and a failed search leaves the position unchanged.
    std::vector<Value> values;
    for (const Field *k : keys)
        values.push_back(m_keyBuffer[size_t(k->m_column)]);
    m_keyBuffer.clear();
    setState(DataSetState::Browse);
    const int row = findRow(keys, values, {});
    if (row < 0)
        return false;
    doBeforeScroll();
    m_bof = m_eof = false;
    if (row != m_current)
        moveTo(row);
    doAfterScroll();
    return true;
}

// ---------------------------------------------------------------- cached updates

void DataSet::setCachedUpdates(bool cached)
{
    if (cached == m_cachedUpdates)
        return;
    // Refused because the changes still queued would be left behind while later posts go straight
    // to writeRecord.
    if (!cached && updatesPending())
        throw DbUsageError(u"O conjunto de dados%1 tem alterações pendentes."_s.arg(describe(this)));
    m_cachedUpdates = cached;
}

UpdateStatus DataSet::updateStatus() const
{
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return UpdateStatus::Unmodified;
    const Record *rec = m_rows[size_t(m_current)].get();
    // A row being inserted counts as Inserted even before post, though its status field is still
    // Unmodified until then.
    return rec->isNew ? UpdateStatus::Inserted : rec->status;
}

// Writes the queued rows in order, each read through a RowScope, and marks them as applied without
// clearing their changes. If it stops halfway, rows written so far stay marked: the caller settles
// them with commitUpdates, or with forgetApply after a rollback.
void DataSet::applyCachedUpdates()
{
    // Posted rows only: a row still being edited is no pending change yet.
    if (!isActive())
        return;
    // A row written by an earlier apply whose changes are not taken in yet is not written
    // twice: its transaction may still be open, or it was committed.
    const int apply = ++m_applyCount;
    for (Record *rec : m_pending) {
        if (rec->applied)
            continue;
        rec->returned.clear();
        rec->appliedIn = apply;
        const UpdateKind kind = kindOf(rec->status);
        // Repeats only for Retry; each other outcome breaks out or throws.
        for (;;) {
            try {
                RowScope scope(this, &rec->values, rec);
                rec->returned = writeRecord(kind);
                rec->applied = true;
                break;
            } catch (const Abort &) {
                throw;
            } catch (const std::exception &e) {
                // Fail stands unless a handler changes it, so without one the original exception
                // goes on to the caller.
                UpdateAction action = UpdateAction::Fail;
                {
                    RowScope scope(this, &rec->values, rec);
                    doUpdateError(e, kind, action);
                }
                if (action == UpdateAction::Fail)
                    throw;
                if (action == UpdateAction::Abort)
                    abortSilently();
                if (action == UpdateAction::Revert) {
                    // Taken out of the queue before the revert, which destroys the record if it
                    // was an insert. The erase also invalidates the loop over m_pending, so the
                    // abort that follows must leave this method.
                    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), rec), m_pending.end());
                    revertPending(rec);
                    rowsReverted();
                    abortSilently();
                }
                if (action == UpdateAction::Retry)
                    continue;
                // Applied means the handler dealt with the row itself. With any other remaining
                // action the row stays queued for the next run, and the loop goes on to the next
                // one.
                rec->applied = action == UpdateAction::Applied;
                break;
            }
        }
    }
}

// Makes rows written after the given mark writable again, as after a rollback. With mark 3, rows
// from run 4 are released while those from run 3 stay applied. Their returned values are dropped,
// and their changes remain queued.
void DataSet::forgetApply(int mark)
{
    for (Record *rec : m_pending) {
        if (rec->applied && rec->appliedIn > mark) {
            rec->applied = false;
            rec->returned.clear();
        }
    }
}

// Takes in the applied rows once their transaction is committed: the new values become the row as
// read, and deleted rows are finally freed. Rows not applied stay queued in their order.
void DataSet::commitUpdates()
{
    // Controls hear of each row taken in; many rows are found through an index built once.
    const bool tell = !m_sources.empty() && m_disableCount == 0;
    std::unordered_map<const Record *, int> index;
    const auto rowOf = [&](const Record *rec) {
        // Up to 16 queued rows are searched one by one; above that a map from record to index
        // avoids scanning m_rows for each. The loop itself moves no row in m_rows, so the indexes
        // stay right.
        if (m_pending.size() > 16) {
            if (index.empty())
                for (size_t i = 0; i < m_rows.size(); ++i)
                    index.emplace(m_rows[i].get(), int(i));
            const auto it = index.find(rec);
            return it == index.end() ? -1 : it->second;
        }
        const auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const auto &r) { return r.get() == rec; });
        return it == m_rows.end() ? -1 : int(it - m_rows.begin());
    };
    std::vector<Record *> left;
    for (Record *rec : m_pending) {
        if (!rec->applied) {
            left.push_back(rec);
            continue;
        }
        if (rec->status == UpdateStatus::Deleted) {
            m_deleted.erase(std::remove_if(m_deleted.begin(), m_deleted.end(),
                                           [&](const auto &d) { return d.get() == rec; }),
                            m_deleted.end());
            continue;
        }
        rec->status = UpdateStatus::Unmodified;
        rec->old.clear();
        rec->applied = false;
        // Now that they are certain, values returned by the database replace those that were sent.
        for (const auto &[name, value] : rec->returned)
            if (const Field *f = findField(name); f && f->m_column >= 0)
                rec->values[size_t(f->m_column)] = value;
        rec->returned.clear();
        if (const int row = tell ? rowOf(rec) : -1; row >= 0) {
            notify(Event::RowUpdated, nullptr, row);
            if (row == m_current)
                notify(Event::RecordChange);
        }
    }
    m_pending = std::move(left);
}

// Undoes one queued change in the row lists. The caller must take rec out of m_pending itself, and
// must not use rec afterwards if it was an insert.
void DataSet::revertPending(Record *rec)
{
    switch (rec->status) {
    case UpdateStatus::Modified:
        rec->values = rec->old;
        break;
    case UpdateStatus::Inserted:
        m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [&](const auto &r) { return r.get() == rec; }),
                     m_rows.end());
        // Returns at once because the erase has destroyed rec, and the resets at the end would
        // touch freed memory.
        return;
    case UpdateStatus::Deleted: {
        auto d = std::find_if(m_deleted.begin(), m_deleted.end(), [&](const auto &r) { return r.get() == rec; });
        if (d == m_deleted.end())
            return;
        rec->values = rec->old;
        // The recorded index may lie past the end if rows have gone since; clamping then puts the
        // row last.
        const int at = std::clamp(rec->deletedAt, 0, int(m_rows.size()));
        m_rows.insert(m_rows.begin() + at, std::move(*d));
        m_deleted.erase(d);
        break;
    }
    case UpdateStatus::Unmodified: break;
    }
    rec->status = UpdateStatus::Unmodified;
    rec->old.clear();
    rec->applied = false;
    rec->returned.clear();
}

// Undoes the queued change of the current row. A row in edit has to be posted or cancelled first;
// until then the call does nothing.
void DataSet::revertRecord()
{
    if (!isActive() || isEditing() || m_current < 0 || m_current >= int(m_rows.size()))
        return;
    Record *rec = m_rows[size_t(m_current)].get();
    if (rec->status == UpdateStatus::Unmodified)
        return;
    requireNotApplied(*rec);
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), rec), m_pending.end());
    revertPending(rec);
    rowsReverted();
}

// Repairs the position after rows came or went and makes controls reload. A position past the end
// moves to the last row, and -1 becomes 0 if rows have come back.
void DataSet::rowsReverted()
{
    if (m_current >= int(m_rows.size()))
        m_current = int(m_rows.size()) - 1;
    if (m_current < 0 && !m_rows.empty())
        m_current = 0;
    m_bof = m_eof = m_rows.empty();
    notify(Event::Reset);
    notify(Event::Scroll, nullptr, m_current);
    notifyDetails();
}

void DataSet::cancelUpdates()
{
    if (!isActive())
        return;
    // First, so that a row in edit or being inserted, which is not in the queue, goes as well.
    cancel();
    // A change already written stays: it is in the database's transaction, and its commit or
    // rollback settles it.
    std::vector<Record *> written;
    const std::vector<Record *> pending = std::move(m_pending);
    // Newest first, so that the recorded positions fit again. From A, B, C, delete B and then C,
    // both at index 1: C goes back to 1, then B to 1, which gives A, B, C.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if ((*it)->applied)
            written.insert(written.begin(), *it);
        else
            revertPending(*it);
    }
    m_pending = std::move(written);
    m_deleted.erase(std::remove_if(m_deleted.begin(), m_deleted.end(), [](const auto &d) { return !d->applied; }),
                    m_deleted.end());
    rowsReverted();
}

// Precondition for taking or replacing rows. A RowImage has no applied mark, so a row already
// written would come back as unwritten and be written a second time.
void DataSet::requireRowsMovable() const
{
    if (isEditing())
        throw DbUsageError(u"O conjunto de dados%1 está em edição."_s.arg(describe(this)));
    for (const Record *rec : m_pending)
        if (rec->applied)
            throw DbUsageError(u"O conjunto de dados%1 tem registros gravados à espera da transação."_s
                                   .arg(describe(this)));
}

// Moves the rows out, live ones first and then deleted ones, each with its status and its place in
// the queue (-1 if not queued). The set stays open with its columns but without rows. No event is
// sent, so controls learn of the change only when putRows reports a reset.
std::vector<DataSet::RowImage> DataSet::takeRows()
{
    requireRowsMovable();
    const auto order = [&](const Record *rec) {
        const auto it = std::find(m_pending.begin(), m_pending.end(), rec);
        return it == m_pending.end() ? -1 : int(it - m_pending.begin());
    };
    std::vector<RowImage> out;
    out.reserve(m_rows.size() + m_deleted.size());
    for (auto *list : {&m_rows, &m_deleted})
        for (auto &rec : *list)
            out.push_back({std::move(rec->values), std::move(rec->old), rec->status, order(rec.get())});
    m_rows.clear();
    m_deleted.clear();
    m_pending.clear();
    m_current = -1;
    m_bof = m_eof = true;
    return out;
}

// Replaces the rows by those of takeRows, rebuilding the records, the deleted list and the queue,
// and starts at the first row. What was here before is discarded.
void DataSet::putRows(std::vector<RowImage> rows)
{
    requireRowsMovable();
    m_rows.clear();
    m_deleted.clear();
    m_pending.clear();
    std::vector<std::pair<int, Record *>> pending;
    for (RowImage &image : rows) {
        auto rec = std::make_unique<Record>();
        rec->values = std::move(image.values);
        // Makes the row fit the columns bound here, with the same guarantee as addFetchedRow.
        rec->values.resize(size_t(m_columnCount));
        rec->old = std::move(image.old);
        rec->status = image.status;
        if (image.status != UpdateStatus::Unmodified)
            pending.emplace_back(image.pendingOrder, rec.get());
        if (image.status == UpdateStatus::Deleted) {
            // The old position is not carried over. In the order takeRows gives, deleted rows
            // follow the live ones, so one that is reverted later returns at the end.
            rec->deletedAt = int(m_rows.size());
            m_deleted.push_back(std::move(rec));
        } else {
            m_rows.push_back(std::move(rec));
        }
    }
    // Live and deleted rows arrive in separate groups, and only the sort restores the writing
    // order. A deletion with order 0 and an insert with order 1 arrive insert first; sorted, the
    // deletion is written first again, which matters if both use the same key.
    std::stable_sort(pending.begin(), pending.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &p : pending)
        m_pending.push_back(p.second);
    m_current = m_rows.empty() ? -1 : 0;
    rowsReverted();
}

// ---------------------------------------------------------------- events

void DataSet::doBeforeOpen() { if (beforeOpen) beforeOpen(*this); }
void DataSet::doAfterOpen() { if (afterOpen) afterOpen(*this); }
void DataSet::doBeforeClose() { if (beforeClose) beforeClose(*this); }
void DataSet::doAfterClose() { if (afterClose) afterClose(*this); }
// Called before the row is added, so a handler can refuse by throwing. The hooks before edit,
// post, cancel and delete likewise precede their change, while an exception from an after hook
// undoes nothing.
void DataSet::doBeforeInsert() { if (beforeInsert) beforeInsert(*this); }
void DataSet::doAfterInsert() { if (afterInsert) afterInsert(*this); }
void DataSet::doBeforeEdit() { if (beforeEdit) beforeEdit(*this); }
void DataSet::doAfterEdit() { if (afterEdit) afterEdit(*this); }
void DataSet::doBeforePost() { if (beforePost) beforePost(*this); }
void DataSet::doAfterPost() { if (afterPost) afterPost(*this); }
void DataSet::doBeforeCancel() { if (beforeCancel) beforeCancel(*this); }
void DataSet::doAfterCancel() { if (afterCancel) afterCancel(*this); }
void DataSet::doBeforeDelete() { if (beforeDelete) beforeDelete(*this); }
void DataSet::doAfterDelete() { if (afterDelete) afterDelete(*this); }
void DataSet::doBeforeScroll() { if (beforeScroll) beforeScroll(*this); }
void DataSet::doAfterScroll() { if (afterScroll) afterScroll(*this); }
void DataSet::doOnNewRecord() { if (onNewRecord) onNewRecord(*this); }

void DataSet::doUpdateError(const std::exception &error, UpdateKind kind, UpdateAction &action)
{
    if (onUpdateError)
        onUpdateError(*this, error, kind, action);
}

// ---------------------------------------------------------------- controls and details

void DataSet::disableControls()
{
    if (m_disableCount++ == 0)
        m_stateWhenDisabled = m_state;
}

void DataSet::enableControls()
{
    // Only the call matching the first disableControls goes on; a call too many is ignored.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    const bool wasActive = m_stateWhenDisabled != DataSetState::Inactive;
    if (wasActive != isActive())
        notify(Event::Active);
    else if (m_stateWhenDisabled != m_state)
        notify(Event::State);
    // Stands in for the events dropped meanwhile: controls reload all rows and position, and
    // detail sets follow the current master row.
    if (isActive()) {
        notify(Event::Reset);
        notify(Event::Scroll, nullptr, m_current);
        notifyDetails();
    }
}

std::vector<DataSource *> DataSet::dataSources() const { return m_sources; }

void DataSet::addSource(DataSource *s)
{
    if (std::find(m_sources.begin(), m_sources.end(), s) == m_sources.end())
        m_sources.push_back(s);
}

void DataSet::removeSource(DataSource *s)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), s), m_sources.end());
}

std::vector<DataSet *> DataSet::detailDataSets() const
{
    std::vector<DataSet *> out;
    for (const DataSource *s : m_sources)
        for (DataSet *d : s->detailDataSets())
            if (std::find(out.begin(), out.end(), d) == out.end())
                out.push_back(d);
    return out;
}

void DataSet::addDetailTo(DataSource *source, DataSet *detail)
{
    if (source)
        source->addDetail(detail);
}

void DataSet::removeDetailFrom(DataSource *source, DataSet *detail)
{
    if (source)
        source->removeDetail(detail);
}

// Without a link of its own the set reports none. The lists are cleared so that the caller does
// not take earlier contents for an answer.
void DataSet::detailLinkFields(std::vector<Field *> &masterFields, std::vector<Field *> &detailFields)
{
    masterFields.clear();
    detailFields.clear();
}

void DataSet::notifyDetails()
{
    if (m_disableCount > 0)
        return;
    for (DataSet *d : detailDataSets())
        d->masterChanged();
}

// Turns an internal event into the matching signal of each enabled source. The meaning of row
// depends on the event, and last is used by Fetched alone. A null field in dataChanged means that
// the whole row may have changed.
void DataSet::notify(Event e, Field *field, int row, int last)
{
    if (m_disableCount > 0)
        return;
    // Copy: a handler may bind or unbind sources.
    const std::vector<DataSource *> sources = m_sources;
    for (DataSource *s : sources) {
        if (!s->isEnabled())
            continue;
        switch (e) {
        case Event::FieldChange: emit s->dataChanged(field); break;
        case Event::RecordChange: emit s->dataChanged(nullptr); break;
        case Event::Scroll: emit s->rowChanged(row); break;
        case Event::Reset: emit s->rowsReset(); break;
        case Event::RowInserted: emit s->rowInserted(row); break;
        case Event::RowRemoved: emit s->rowRemoved(row); break;
        case Event::RowUpdated: emit s->rowUpdated(row); break;
        case Event::State: emit s->stateChanged(m_state); break;
        case Event::Active: emit s->activeChanged(isActive()); break;
        case Event::Fetched: emit s->rowsFetched(row, last); break;
        case Event::UpdateRecord: emit s->updateRecord(); break;
        case Event::FocusControl: emit s->focusControl(field); break;
        }
    }
}

QString dataSetStateName(DataSetState state)
{
    switch (state) {
    case DataSetState::Inactive: return u"Inactive"_s;
    case DataSetState::Browse: return u"Browse"_s;
    case DataSetState::Edit: return u"Edit"_s;
    case DataSetState::Insert: return u"Insert"_s;
    case DataSetState::SetKey: return u"SetKey"_s;
    }
    return QString();
}

} // namespace vireo::db
