/*
 * Links one data set to the detail data sets that follow it, and tells listeners by signal when
 * the data set is swapped or the source is enabled or disabled. With no data set, or while
 * disabled, the state reads as Inactive. Details are held as QPointer, so one destroyed elsewhere
 * turns null and is skipped.
 */
#include "vireo/db/DataSource.h"

#include <algorithm>

namespace vireo::db {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->removeSource(this);
    // Loops over a copy, so a detail that calls removeDetail while it detaches cannot invalidate
    // the iteration.
    const auto details = m_details;
    for (const auto &d : details)
        if (d)
            d->detachMaster(this);
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addSource(this);
    emit dataSetChanged(dataSet);
    emit activeChanged(isActive());
    emit rowsReset();
}

void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit activeChanged(isActive());
    emit rowsReset();
}

DataSetState DataSource::state() const
{
    return (m_dataSet && m_enabled) ? m_dataSet->state() : DataSetState::Inactive;
}

bool DataSource::canModify() const { return m_dataSet && m_dataSet->canModify(); }
bool DataSource::isReadOnly() const { return !m_dataSet || m_dataSet->isReadOnly(); }

bool DataSource::edit()
{
    if (!m_dataSet)
        return false;
    if (m_autoEdit && m_dataSet->state() == DataSetState::Browse)
        m_dataSet->edit();
    // Tested after the attempt, so a data set still in Browse gives false, for instance when
    // m_autoEdit is off.
    return m_dataSet->isEditing() || m_dataSet->state() == DataSetState::SetKey;
}

std::vector<DataSet *> DataSource::detailDataSets() const
{
    std::vector<DataSet *> out;
    for (const auto &d : m_details)
        if (d)
            out.push_back(d);
    return out;
}

void DataSource::addDetail(DataSet *detail)
{
    if (std::find(m_details.begin(), m_details.end(), detail) == m_details.end())
        m_details.emplace_back(detail);
}

void DataSource::removeDetail(DataSet *detail)
{
    // Null entries left by destroyed details are swept out in the same pass.
    m_details.erase(std::remove_if(m_details.begin(), m_details.end(),
                                   [&](const QPointer<DataSet> &d) { return !d || d == detail; }),
                    m_details.end());
}

} // namespace vireo::db
