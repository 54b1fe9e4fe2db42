/*
 * Prepares text that is joined into SQL statements: values become quoted literals, while
 * identifiers are checked and handed back unquoted or refused with an exception.
 */
#include "vireo/domain/SqlText.h"

#include "vireo/db/FbError.h"

using namespace Qt::StringLiterals;

namespace vireo::domain::SqlText {

QString literal(const QString &text)
{
    QString quoted = text;
    // Doubling each quote keeps it inside the literal: d'água becomes 'd''água'.
    quoted.replace(u'\'', u"''"_s);
    return u'\'' + quoted + u'\'';
}

bool isPlainName(const QString &identifier)
{
    // Firebird 3 names are at most 31 bytes long.
    if (identifier.isEmpty() || identifier.size() > 31)
        return false;
    const auto isAsciiLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (!isAsciiLetter(identifier.front()))
        return false;
    // Only ASCII passes, so the character count tested above equals the byte count.
    for (QChar c : identifier) {
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'_' && c != u'$')
            return false;
    }
    return true;
}

QString name(const QString &identifier)
{
    if (!isPlainName(identifier))
        throw db::DbUsageError(u"Nome inválido em um comando SQL: \"%1\"."_s.arg(identifier));
    return identifier;
}

} // namespace vireo::domain::SqlText
