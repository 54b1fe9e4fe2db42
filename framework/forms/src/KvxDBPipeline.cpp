/*
 * Holds the data source that leads the report form to its data set; DataSet() gives null while no
 * source is set.
 */
#include "kvx/KvxDBPipeline.h"

#include "kvx/KvxDataSource.h"

namespace kvx {

KvxDBPipeline::KvxDBPipeline(QObject *parent) : QObject(parent) {}

KvxDataSource *KvxDBPipeline::DataSource() const { return m_dataSource; }

void KvxDBPipeline::SetDataSource(KvxDataSource *source) { m_dataSource = source; }

vireo::db::DataSet *KvxDBPipeline::DataSet() const { return m_dataSource ? m_dataSource->dataSet() : nullptr; }

} // namespace kvx
