/*
 * String helpers that treat only the space character as blank, so tabs and other white space count
 * as content. Number parsing gives 0 for text it cannot read, and the padding functions cut as
 * well as fill, so that their result has the requested width. None of them changes its argument.
 */
#include "qor/Clipper.h"

#include <limits>

namespace qor {

qint32 Val(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        return 0;
    // Accumulated as a negative number so that the lowest 32-bit value still fits.
    qint64 value = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return 0;
        // The range test follows each digit, so value stops growing just past the 32-bit limit and
        // cannot overflow 64 bits, however long the text is.
        value = value * 10 - (c.unicode() - u'0');
        if (value < std::numeric_limits<qint32>::min())
            return 0;
    }
    if (!negative) {
        value = -value;
        // Only +2147483648 fails here: it passed the test above as -2147483648 but has no positive
        // 32-bit counterpart.
        if (value > std::numeric_limits<qint32>::max())
            return 0;
    }
    return qint32(value);
}

int Len(const QString &text) { return int(text.size()); }

bool Empty(const QString &text)
{
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

QString RTrim(const QString &text)
{
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == u' ')
        --e;
    return text.left(e);
}

QString LTrim(const QString &text)
{
    qsizetype b = 0;
    while (b < text.size() && text[b] == u' ')
        ++b;
    return text.mid(b);
}

QString AllTrim(const QString &text) { return LTrim(RTrim(text)); }

QString Space(int count) { return count > 0 ? QString(count, u' ') : QString(); }

QString Replicate(const QString &text, int count) { return count > 0 ? text.repeated(count) : QString(); }

QString PadR(const QString &text, int width, QChar pad)
{
    if (width <= 0)
        return {};
    if (pad.isNull())
        pad = u' ';
    if (width <= text.size())
        return text.left(width);
    return text + QString(width - text.size(), pad);
}

QString PadL(const QString &text, int width, QChar pad)
{
    if (width <= 0)
        return {};
    if (pad.isNull())
        pad = u' ';
    // A text that is too long loses its left end, so Strzero(12345, 3) gives 345.
    if (width <= text.size())
        return text.right(width);
    return QString(width - text.size(), pad) + text;
}

QString Strzero(qint64 value, int width) { return PadL(QString::number(value), width, u'0'); }

} // namespace qor
