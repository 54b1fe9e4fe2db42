#pragma once

#include "qor/FieldValue.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace qor {

// The ordered column/value pairs of a statement. Items are returned by reference and stay
// valid until they are deleted or the collection is cleared or assigned.
class TFieldValues
{
public:
    TFieldValues() = default;
    TFieldValues(const TFieldValues &other);
    TFieldValues &operator=(const TFieldValues &other);
    TFieldValues(TFieldValues &&) noexcept = default;
    TFieldValues &operator=(TFieldValues &&) noexcept = default;

    int Count() const { return int(m_items.size()); }
    // Throw std::out_of_range for an index outside 0..Count()-1 (Insert: 0..Count()).
    TFieldValue &Items(int index);
    const TFieldValue &Items(int index) const;

    TFieldValue &Add();
    TFieldValue &AddFull(const QString &field, const QString &value, bool inWhere);
    TFieldValue &AddField(const QString &field);
    TFieldValue &Insert(int index);
    void Delete(int index);
    void Clear() { m_items.clear(); }

    // A pair whose value is bound as a parameter instead of written into the text: for values
    // that come from users. A null value is written as the literal null (so that a condition
    // becomes IS NULL).
    TFieldValue &AddParam(const QString &field, const QVariant &value, bool inWhere = false);

    // By exact (case-sensitive) column name; the first item of that name.
    int IndexOfName(const QString &field) const;
    QString GetValue(const QString &field) const;
    bool GetInWhere(const QString &field) const;
    // Change the first item of that name; nothing when there is none. A new value replaces a
    // bound parameter.
    void SetValue(const QString &field, const QString &value);
    void SetInWhere(const QString &field, bool inWhere);

private:
    QString nomeDeParametro(const QString &field) const;
    std::vector<std::unique_ptr<TFieldValue>> m_items;
};

} // namespace qor
