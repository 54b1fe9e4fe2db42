/*
 * Reads a field's current value by name from the wrapped data set.
 */
#include "vireo/domain/CamposDoDataSet.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"

namespace vireo::domain {

QVariant CamposDoDataSet::valor(const QString &campo) const { return m_dataSet.fieldByName(campo)->value(); }

} // namespace vireo::domain
