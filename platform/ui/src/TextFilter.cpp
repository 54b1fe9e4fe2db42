/*
 * Applies the case rule to a proposed text, then checks its characters and length, and refuses it
 * whole rather than trimming it.
 */
#include "vireo/ui/TextFilter.h"

namespace vireo::ui {

bool TextFilter::accepts(QChar c) const
{
    if (m_accepts)
        return m_accepts(c);
    return m_allowed.isEmpty() || m_allowed.contains(c);
}

QString TextFilter::applyCase(const QString &text) const
{
    switch (m_case) {
    case CharCase::Upper: return text.toUpper();
    case CharCase::Lower: return text.toLower();
    case CharCase::Normal: break;
    }
    return text;
}

bool TextFilter::filter(QString &text) const
{
    QString out = applyCase(text);
    for (const QChar c : out)
        if (!accepts(c))
            return false;
    // Measured after the case change, which can lengthen a text: toUpper turns "ß" into "SS".
    if (m_maxLength > 0 && out.size() > m_maxLength)
        return false;
    text = out;
    return true;
}

} // namespace vireo::ui
