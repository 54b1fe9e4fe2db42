#pragma once

#include "vireo/db/DataSet.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace vireo::db {

// What controls and grids bind to: it shows one data set and tells them what happens to it.
// A query whose master source is a data source follows that source's current row.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);

    // A disabled source tells its controls nothing (they show no data).
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Typing into a control puts a browsing data set into edit mode.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }

    DataSetState state() const;
    bool isActive() const { return state() != DataSetState::Inactive; }
    bool canModify() const;
    bool isReadOnly() const;
    // What a control calls before it changes a field: edit mode when autoEdit allows it.
    // Returns whether the data set is editing afterwards.
    bool edit();
    // Called by a control while the row is being posted (updateRecord) when the value it
    // had to write was refused: the post stops, silently, the message having been shown.
    void refuseUpdate() { m_updateRefused = true; }

    // Data sets that use this source as their master.
    std::vector<DataSet *> detailDataSets() const;

signals:
    void dataSetChanged(vireo::db::DataSet *dataSet);
    void activeChanged(bool active);
    void stateChanged(vireo::db::DataSetState state);
    // A field of the current row changed; nullptr: the whole current row.
    void dataChanged(vireo::db::Field *field);
    // The current row moved.
    void rowChanged(int row);
    // The rows as a whole changed (opened, re-read, reverted).
    void rowsReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowUpdated(int row);
    // Rows first..last came from the server.
    void rowsFetched(int first, int last);
    // The data set is about to post: controls write what the user typed.
    void updateRecord();
    // The control that shows the field is to take the focus (Field::focusControl).
    void focusControl(vireo::db::Field *field);

private:
    friend class DataSet;
    friend class Query;
    bool m_updateRefused = false;
    void addDetail(DataSet *detail);
    void removeDetail(DataSet *detail);

    QPointer<DataSet> m_dataSet;
    std::vector<QPointer<DataSet>> m_details;
    bool m_enabled = true;
    bool m_autoEdit = true;
};

} // namespace vireo::db
