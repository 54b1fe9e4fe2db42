#pragma once

#include <QObject>
#include <QPointer>

namespace vireo::db {
class DataSet;
}

namespace kvx {

class KvxDataSource;

// What a report reads: the rows of the data set behind a data source.
class KvxDBPipeline : public QObject
{
    Q_OBJECT

public:
    explicit KvxDBPipeline(QObject *parent = nullptr);

    KvxDataSource *DataSource() const;
    void SetDataSource(KvxDataSource *source);
    // The data source's data set; null without one.
    vireo::db::DataSet *DataSet() const;

private:
    QPointer<KvxDataSource> m_dataSource;
};

} // namespace kvx
