/*
 * Keeps an ordered list of column entries, each in its own heap object, from which SQL text can be
 * built. The adding methods all go through Add and then fill in the new entry; AddParam stores a
 * marker as the value text and the real value beside it. The access methods that take a field name
 * search with IndexOfName, so with duplicates they reach the first match.
 */
#include "qor/FieldValues.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace qor {

TFieldValues::TFieldValues(const TFieldValues &other)
{
    m_items.reserve(other.m_items.size());
    // Each entry is cloned, so changing one list leaves the other as it was.
    for (const auto &item : other.m_items)
        m_items.push_back(std::make_unique<TFieldValue>(*item));
}

TFieldValues &TFieldValues::operator=(const TFieldValues &other)
{
    if (this != &other) {
        // Cloning finishes before m_items is touched, so an exception during the copy leaves this
        // list unchanged.
        TFieldValues copy(other);
        m_items = std::move(copy.m_items);
    }
    return *this;
}

TFieldValue &TFieldValues::Items(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TFieldValues: index out of range");
    return *m_items[size_t(index)];
}

const TFieldValue &TFieldValues::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TFieldValues: index out of range");
    return *m_items[size_t(index)];
}

TFieldValue &TFieldValues::Add()
{
    // The vector moves pointers, not entries, so the returned reference stays valid when the list
    // grows, until that entry is removed.
    m_items.push_back(std::make_unique<TFieldValue>());
    return *m_items.back();
}

TFieldValue &TFieldValues::AddFull(const QString &field, const QString &value, bool inWhere)
{
    TFieldValue &item = Add();
    item.Field = field;
    item.Value = value;
    item.InWhere = inWhere;
    return item;
}

TFieldValue &TFieldValues::AddField(const QString &field)
{
    TFieldValue &item = Add();
    item.Field = field;
    return item;
}

TFieldValue &TFieldValues::Insert(int index)
{
    // Unlike Items and Delete, an index equal to Count() is accepted and appends.
    if (index < 0 || index > Count())
        throw std::out_of_range("TFieldValues: index out of range");
    auto it = m_items.insert(m_items.begin() + index, std::make_unique<TFieldValue>());
    return **it;
}

void TFieldValues::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TFieldValues: index out of range");
    m_items.erase(m_items.begin() + index);
}

QString TFieldValues::nomeDeParametro(const QString &field) const
{
    // Markers are upper case (the statement is) and unique: a column may appear twice, e.g.
    // a new key in SET and the old one in WHERE.
    QString base;
    // Any other character becomes an underscore: "a.cod" gives "A_COD".
    for (QChar c : field.toUpper()) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
        base += ok ? c : u'_';
    }
    // An empty or digit-led name gets a P: "2via" gives "P2VIA".
    if (base.isEmpty() || base[0].isDigit())
        base.prepend(u'P');
    auto usado = [this](const QString &nome) {
        for (const auto &item : m_items)
            if (item->ParamName == nome)
                return true;
        return false;
    };
    QString nome = base;
    // The second use of COD becomes COD_2, the third COD_3.
    for (int n = 2; usado(nome); ++n)
        nome = base + u'_' + QString::number(n);
    return nome;
}

TFieldValue &TFieldValues::AddParam(const QString &field, const QVariant &value, bool inWhere)
{
    // A null goes into the text as a literal with no parameter, because the WHERE builder chooses
    // IS over = by looking at that text.
    if (!value.isValid() || value.isNull())
        return AddFull(field, u"NULL"_s, inWhere);
    const QString nome = nomeDeParametro(field);
    TFieldValue &item = AddFull(field, u':' + nome, inWhere);
    item.ParamName = nome;
    item.Param = value;
    return item;
}

int TFieldValues::IndexOfName(const QString &field) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Field == field)
            return int(i);
    return -1;
}

QString TFieldValues::GetValue(const QString &field) const
{
    const int i = IndexOfName(field);
    return i < 0 ? QString() : m_items[size_t(i)]->Value;
}

bool TFieldValues::GetInWhere(const QString &field) const
{
    const int i = IndexOfName(field);
    return i < 0 ? false : m_items[size_t(i)]->InWhere;
}

void TFieldValues::SetValue(const QString &field, const QString &value)
{
    const int i = IndexOfName(field);
    // An unknown field is ignored, not added.
    if (i < 0)
        return;
    TFieldValue &item = *m_items[size_t(i)];
    item.Value = value;
    // The new text replaces the bound value; keeping the name would leave a parameter whose marker
    // is gone from the text.
    item.ParamName.clear();
    item.Param = QVariant();
}

void TFieldValues::SetInWhere(const QString &field, bool inWhere)
{
    const int i = IndexOfName(field);
    if (i >= 0)
        m_items[size_t(i)]->InWhere = inWhere;
}

} // namespace qor
