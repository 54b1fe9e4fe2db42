/*
 * Translates an edit mask with its own codes into a QLineEdit input mask, and converts between the
 * text shown under that mask and the value stored. The constructor parses the mask once into
 * m_qtMask and m_positions, which has one entry per character of the displayed text.
 * valueFromText(), textFromValue() and isComplete() then walk those positions, so both results
 * must be built in step. An empty mask passes text through unchanged.
 */
#include "vireo/ui/EditMask.h"

#include "vireo/db/FormatSettings.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {

// Characters QLineEdit reads as mask codes; a literal one needs a backslash.
bool isQtMaskCode(QChar c)
{
    static const QString codes = u"AaNnXx90DdHhBb#><![]{}\\;"_s;
    return codes.contains(c);
}

// Splits at the semicolons that are not escaped.
QStringList splitFields(const QString &mask)
{
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'\\' && i + 1 < mask.size()) {
            // The backslash is kept with its character, because the constructor's loop needs it to
            // tell a literal from a mask code. An escaped semicolon thus stays inside its field.
            cur += c;
            cur += mask.at(++i);
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

} // namespace

EditMask::EditMask(const QString &mask) : m_source(mask)
{
    if (mask.isEmpty())
        return;
    const QStringList fields = splitFields(mask);
    const QString body = fields.value(0);
    // The second field decides whether literals are part of the value: "0" leaves them out,
    // anything else keeps them. A missing or empty field leaves the member's default, as with the
    // blank character in the third.
    if (fields.size() > 1 && !fields.at(1).isEmpty())
        m_saveLiterals = fields.at(1).trimmed() != u"0";
    if (fields.size() > 2 && !fields.at(2).isEmpty())
        m_blank = fields.at(2).at(0);

    // literal() and input() add to the Qt mask and to m_positions together. The escaping backslash
    // and the case codes get no position, since they take no place in the displayed text.
    const auto &formats = db::FormatSettings::current();
    QString qt;
    auto literal = [&](QChar c) {
        m_positions.push_back({c, QChar(), false});
        if (isQtMaskCode(c))
            qt += u'\\';
        qt += c;
    };
    auto input = [&](QChar qtCode, bool required) {
        m_positions.push_back({QChar(), qtCode, required});
        qt += qtCode;
    };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        switch (c.unicode()) {
        case u'\\':
            if (i + 1 < body.size())
                literal(body.at(++i));
            break;
        case u'!': break; // leading-blank handling: no counterpart, the text is the same
        case u'>':
            // The pair "<" after ">" ends case conversion, which Qt writes as "!". It is tested
            // first, or it would come out as two separate case switches.
            if (i + 1 < body.size() && body.at(i + 1) == u'<') {
                ++i;
                qt += u'!';
            } else {
                qt += u'>';
            }
            break;
        case u'<': qt += u'<'; break;
        // The digit codes swap meaning: 0 is a required digit here and an optional one in Qt, and
        // 9 is the reverse.
        case u'0': input(u'9', true); break;
        case u'9': input(u'0', false); break;
        case u'#': input(u'#', false); break;
        case u'L': input(u'A', true); break;
        case u'l': input(u'a', false); break;
        case u'A': input(u'N', true); break;
        case u'a': input(u'n', false); break;
        case u'C': input(u'X', true); break;
        case u'c': input(u'x', false); break;
        case u':': literal(formats.timeSeparator); break;
        case u'/': literal(formats.dateSeparator); break;
        case u'_': literal(u' '); break;
        default: literal(c); break;
        }
    }
    m_qtMask = qt + u';' + m_blank;
}

QString EditMask::inputMask() const { return isEmpty() ? QString() : m_qtMask; }

// Builds the value from the displayed text. With the mask "000-00;1;_" the text "12_-4_" gives "12
// -4": the inner blank becomes a space to hold its place, the last one is trimmed. With "0" as
// second field the result is "12 4".
QString EditMask::valueFromText(const QString &displayText) const
{
    if (isEmpty())
        return displayText;
    QString out;
    bool typed = false;
    for (int i = 0; i < m_positions.size(); ++i) {
        const Position &p = m_positions.at(i);
        const QChar c = i < displayText.size() ? displayText.at(i) : m_blank;
        if (p.qtCode.isNull()) {
            if (m_saveLiterals)
                out += p.literal;
            continue;
        }
        if (c == m_blank || c == u' ') {
            out += u' ';
        } else {
            out += c;
            typed = true;
        }
    }
    // Literals alone do not count as input, so an untouched mask gives a null string even when
    // literals are saved.
    if (!typed)
        return QString();
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

QString EditMask::textFromValue(const QString &value) const
{
    if (isEmpty())
        return value;
    // A saved value lines up with the positions; an unsaved one fills the input positions.
    QString out;
    qsizetype next = 0;
    for (const Position &p : m_positions) {
        if (p.qtCode.isNull()) {
            out += p.literal;
            // A saved literal takes up one character of the value, which is skipped so that the
            // following input lines up: "12 -4" becomes "12_-4_" again under "000-00;1;_".
            if (m_saveLiterals && next < value.size())
                ++next;
            continue;
        }
        const QChar c = next < value.size() ? value.at(next++) : u' ';
        out += c == u' ' ? m_blank : c;
    }
    return out;
}

// True when each required position is filled. A space counts as unfilled, text shorter than the
// mask counts as blank, and a mask without required positions is always complete.
bool EditMask::isComplete(const QString &displayText) const
{
    for (int i = 0; i < m_positions.size(); ++i) {
        const Position &p = m_positions.at(i);
        if (!p.required)
            continue;
        const QChar c = i < displayText.size() ? displayText.at(i) : m_blank;
        if (c == m_blank || c == u' ')
            return false;
    }
    return true;
}

} // namespace vireo::ui
