#pragma once

#include "vireo/domain/CamposRegistro.h"

namespace vireo::db {
class DataSet;
}

namespace vireo::domain {

// The current values of a data set's row (the row being edited while editing), by field
// name; an unknown field raises. The data set is left as it is.
class CamposDoDataSet : public CamposRegistro
{
public:
    explicit CamposDoDataSet(const db::DataSet &dataSet) : m_dataSet(dataSet) {}
    QVariant valor(const QString &campo) const override;

private:
    const db::DataSet &m_dataSet;
};

} // namespace vireo::domain
