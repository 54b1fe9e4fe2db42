#pragma once

#include <QString>
#include <QStringList>

namespace vireo::backup {

using namespace Qt::StringLiterals;

// The tables a copy holds, in the order they are copied and emptied (reloaded in reverse),
// with the key that names a row in reports.
struct TabelasBackup
{
    static const QStringList &nomes();
    static QStringList chave(const QString &tabela);
    // The data file of a table inside a copy: TABLE + ".XML".
    static QString arquivo(const QString &tabela) { return tabela + u".XML"_s; }
    // The table whose data file a stored name is (any case, any directory), or empty.
    static QString tabelaDoArquivo(const QString &nomeGuardado);
};

} // namespace vireo::backup
