/*
 * Presents the rows fetched so far from a data set as a flat Qt table with one column per field.
 * Signals of the data source drive it: connectSource() ties them to handlers that either announce
 * an exact row change or fall back to reset(), which reads the whole shape again. m_rows and
 * m_fields hold the shape the views have been told about, so they change only between the begin
 * and end calls of the Qt model. Reads go through fieldAt() to the data set; an edit goes from
 * setData() to writeText(), which puts the source in edit mode and sets the field's text.
 */
#include "vireo/ui/DataSetModel.h"

#include "vireo/db/Abort.h"
#include "vireo/db/Field.h"
#include "vireo/ui/UiMessages.h"

namespace vireo::ui {

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() { disconnectSource(); }

void DataSetModel::setDataSource(db::DataSource *source)
{
    // Setting the same source again keeps the connections and causes no model reset. For a new one
    // the old connections go first, so that two sources never drive the model at once.
    if (source == m_source)
        return;
    disconnectSource();
    m_source = source;
    connectSource();
    reset();
}

db::DataSet *DataSetModel::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

void DataSetModel::connectSource()
{
    if (!m_source)
        return;
    using S = db::DataSource;
    m_connections << connect(m_source, &S::dataSetChanged, this, [this] { reset(); });
    m_connections << connect(m_source, &S::activeChanged, this, [this] {
        reset();
        emit dataSetStateChanged();
    });
    m_connections << connect(m_source, &S::rowsReset, this, [this] { reset(); });
    m_connections << connect(m_source, &S::rowsFetched, this, &DataSetModel::onRowsFetched);
    m_connections << connect(m_source, &S::rowInserted, this, &DataSetModel::onRowInserted);
    m_connections << connect(m_source, &S::rowRemoved, this, &DataSetModel::onRowRemoved);
    m_connections << connect(m_source, &S::rowUpdated, this, &DataSetModel::onRowUpdated);
    m_connections << connect(m_source, &S::dataChanged, this, &DataSetModel::onFieldChanged);
    m_connections << connect(m_source, &S::stateChanged, this, &DataSetModel::onStateChanged);
    m_connections << connect(m_source, &S::rowChanged, this, &DataSetModel::currentRowChanged);
    // Qt drops the connections together with the sender, so only the stored handles are left to
    // clear.
    m_connections << connect(m_source, &QObject::destroyed, this, [this] {
        m_connections.clear();
        reset();
    });
}

void DataSetModel::disconnectSource()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

// Takes the shape from the data set anew. An inactive data set or a disabled source still gives
// its columns but no rows, so a view can show headers over an empty body.
void DataSetModel::reset()
{
    beginResetModel();
    m_dataSet = dataSet();
    m_fields.clear();
    m_rows = 0;
    if (m_dataSet) {
        m_fields = m_dataSet->fields();
        if (m_dataSet->isActive() && (!m_source || m_source->isEnabled()))
            m_rows = m_dataSet->fetchedRowCount();
    }
    endResetModel();
}

void DataSetModel::onRowsFetched(int first, int last)
{
    // Only a block that continues exactly at the end can be announced as an insertion. With m_rows
    // at 50, rows 50 to 99 make it 100; a block starting at 60 would leave a gap, so the model is
    // reset instead.
    if (!m_dataSet || first != m_rows || last < first) {
        reset();
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    endInsertRows();
}

void DataSetModel::onRowInserted(int row)
{
    // The data set has already taken the row in, so its count must be one above m_rows; any other
    // difference means the two are out of step and a single insertion would mislead the views. Row
    // may equal m_rows, which appends.
    if (!m_dataSet || row < 0 || row > m_rows || m_dataSet->fetchedRowCount() != m_rows + 1) {
        reset();
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
}

void DataSetModel::onRowRemoved(int row)
{
    // Mirror of the insertion check: the data set's count is already one lower, and row must be
    // one the model still shows, so here row == m_rows is refused.
    if (!m_dataSet || row < 0 || row >= m_rows || m_dataSet->fetchedRowCount() != m_rows - 1) {
        reset();
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
}

void DataSetModel::onRowUpdated(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    // Without columns there is no valid index for the range, yet rowWritten still goes out for the
    // row.
    if (!m_fields.empty())
        emit dataChanged(index(row, 0), index(row, int(m_fields.size()) - 1));
    emit rowWritten(row);
}

void DataSetModel::onFieldChanged(db::Field *field)
{
    if (!m_dataSet)
        return;
    const int row = m_dataSet->currentRow();
    if (row < 0 || row >= m_rows || m_fields.empty())
        return;
    // Calculated and lookup fields follow any change of the row: the whole row is redrawn.
    Q_UNUSED(field);
    emit dataChanged(index(row, 0), index(row, int(m_fields.size()) - 1));
}

// Entering or leaving edit mode changes where valueAt() and textAt() read the current row from, so
// that row is redrawn. The null argument is fine because onFieldChanged() does not use the field.
void DataSetModel::onStateChanged()
{
    onFieldChanged(nullptr);
    emit dataSetStateChanged();
}

// Gives null for a column out of range or without a data set; callers rely on this instead of
// checking m_dataSet themselves.
db::Field *DataSetModel::fieldAt(int column) const
{
    if (!m_dataSet || column < 0 || column >= int(m_fields.size()))
        return nullptr;
    return m_fields[size_t(column)];
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

db::Value DataSetModel::valueAt(int row, int column) const
{
    db::Field *f = fieldAt(column);
    if (!f || row < 0 || row >= m_rows)
        return db::Value();
    // While the current row is in edit its value comes from the field, which holds what is being
    // changed; other rows are read by number.
    if (row == m_dataSet->currentRow() && m_dataSet->isEditing())
        return f->value();
    return m_dataSet->valueAt(row, f);
}

QString DataSetModel::textAt(int row, int column) const
{
    db::Field *f = fieldAt(column);
    if (!f || row < 0 || row >= m_rows)
        return QString();
    if (row == m_dataSet->currentRow() && m_dataSet->isEditing())
        return f->displayText();
    return m_dataSet->displayTextAt(row, f);
}

// A table has no child rows, so a valid parent yields 0, as Qt expects of flat models;
// columnCount() follows the same rule.
int DataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int DataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return textAt(index.row(), index.column());
    case ValueRole: return valueAt(index.row(), index.column());
    case EditTextRole:
    case Qt::EditRole: {
        db::Field *f = fieldAt(index.column());
        if (!f)
            return QVariant();
        // The edit text of the current row is the field's own text in any active state, not just
        // while editing. For other rows the field formats the value read from that row.
        if (index.row() == m_dataSet->currentRow() && m_dataSet->state() != db::DataSetState::Inactive)
            return f->text();
        return f->formatValue(m_dataSet->valueAt(index.row(), f), false);
    }
    case Qt::TextAlignmentRole: {
        db::Field *f = fieldAt(index.column());
        return f && f->isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default: return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections without a field fall through to Qt's default,
    // which shows section numbers.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (db::Field *f = fieldAt(section))
            return f->displayLabel();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_editable)
        return f;
    db::Field *field = fieldAt(index.column());
    // A cell can be edited only if the model, the field, the data set and the source all allow it,
    // and only for fields of kind Data, so calculated and lookup columns stay fixed.
    if (field && field->fieldKind() == db::FieldKind::Data && !field->isReadOnly() && m_dataSet->canModify()
        && !(m_source && m_source->isReadOnly()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    return writeText(index.row(), index.column(), value.toString());
}

// Writes text into one cell and returns what the guard reports; a missing field or source, or a
// row out of range, gives false before anything is moved.
bool DataSetModel::writeText(int row, int column, const QString &text)
{
    db::Field *f = fieldAt(column);
    if (!f || !m_source || row < 0 || row >= m_rows)
        return false;
    db::DataSet *ds = m_dataSet;
    return UiMessages::guard([&] {
        // The field's text belongs to the current row, so the move must come before the comparison
        // and the write; otherwise another row would be compared and changed.
        if (ds->currentRow() != row)
            ds->setCurrentRow(row);
        // Text that is unchanged does not start an edit, so closing an editor without typing
        // leaves the row as it was. Once the row is in edit the text is set even if equal.
        if (f->text() == text && !ds->isEditing())
            return;
        if (!m_source->edit())
            db::abortSilently();
        f->setText(text);
    });
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataSet && m_dataSet->isActive() && !m_dataSet->isAllFetched();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    // m_rows is not touched here: the new rows are announced when the source's rowsFetched signal
    // reaches onRowsFetched().
    if (canFetchMore(parent))
        UiMessages::guard([&] { m_dataSet->fetchMore(); });
}

} // namespace vireo::ui
