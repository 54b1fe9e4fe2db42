#pragma once

#include "vireo/db/Value.h"

#include <QDateTime>
#include <QString>

namespace vireo::db {

enum class ParamType { Unknown, Input, Output };

// A parameter of a query or stored procedure. A value set by the program makes the parameter
// bound: a detail query then keeps it instead of taking the master's field.
class Param
{
public:
    Param() = default;
    Param(const QString &name, ParamType type) : m_name(name), m_type(type) {}

    const QString &name() const { return m_name; }
    ParamType paramType() const { return m_type; }
    const Value &value() const { return m_value; }
    void setValue(const Value &value)
    {
        m_value = value;
        m_bound = true;
    }
    void clear() { setValue(Value()); }
    bool isNull() const { return db::isNull(m_value); }
    bool isBound() const { return m_bound; }
    void setBound(bool bound) { m_bound = bound; }

    // Text with the program's format settings.
    QString asString() const;
    int asInteger() const { return m_value.toInt(); }
    double asFloat() const { return m_value.toDouble(); }
    QDateTime asDateTime() const;

private:
    friend class Query;
    friend class StoredProc;
    QString m_name;
    ParamType m_type = ParamType::Unknown;
    Value m_value;
    bool m_bound = false;
};

} // namespace vireo::db
