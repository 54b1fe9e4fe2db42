#pragma once

#include <QString>
#include <QVariant>

namespace vireo::domain {

// The current values of a record being edited, by column name: what the record rules read.
// An invalid QVariant is null.
class CamposRegistro
{
public:
    virtual ~CamposRegistro() = default;
    virtual QVariant valor(const QString &campo) const = 0;
};

} // namespace vireo::domain
