#pragma once

#include "vireo/db/DataSet.h"
#include "vireo/db/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace vireo::ui {

// A data set seen through its data source as a Qt table: one row per row read, one column
// per field. Rows still on the server come in as a view asks for them (fetchMore). The row
// being edited shows what was typed. Writing a cell moves to its row, puts the data set into
// edit mode and sets the field's text; a refused value is shown to the user.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // the cell's value (QVariant, invalid = null)
        EditTextRole,                 // the text an editor starts with
    };

    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    db::DataSource *dataSource() const { return m_source; }
    void setDataSource(db::DataSource *source);
    db::DataSet *dataSet() const;

    db::Field *fieldAt(int column) const;
    // -1 when the data set has no such field.
    int columnOf(const QString &fieldName) const;

    // Cells can be written (the data set must also allow it).
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    db::Value valueAt(int row, int column) const;
    QString textAt(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Writes text into a field of a row as the user typed it; false (after telling the user)
    // when the data set or the field refuses it.
    bool writeText(int row, int column, const QString &text);

signals:
    // The data set's current row moved (-1: none).
    void currentRowChanged(int row);
    // The data set changed state (browse, edit, insert...) or opened or closed.
    void dataSetStateChanged();
    // A row was posted or written: its values may have changed for good.
    void rowWritten(int row);

private:
    void connectSource();
    void disconnectSource();
    void reset();
    void onRowsFetched(int first, int last);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowUpdated(int row);
    void onFieldChanged(db::Field *field);
    void onStateChanged();

    QPointer<db::DataSource> m_source;
    QPointer<db::DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    std::vector<db::Field *> m_fields;
    int m_rows = 0;
    bool m_editable = false;
};

} // namespace vireo::ui
