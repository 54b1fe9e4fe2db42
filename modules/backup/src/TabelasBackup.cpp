/*
 * Names the tables of a backup, their key columns, and the table an archive entry belongs to.
 */
#include "vireo/backup/TabelasBackup.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vireo::backup {

const QStringList &TabelasBackup::nomes()
{
    // The order matters: the restore deletes in this order and reloads in the reverse one.
    static const QStringList n{u"VINCULO"_s, u"HABITESE"_s, u"OBRA"_s,
                               u"RESPONSAVEL"_s, u"PREFEITURA"_s};
    return n;
}

QStringList TabelasBackup::chave(const QString &tabela)
{
    if (tabela == u"VINCULO"_s)
        return {u"SEQ_VINC"_s};
    if (tabela == u"HABITESE"_s)
        return {u"SEQUENCIAL_HABITESE"_s};
    if (tabela == u"OBRA"_s)
        return {u"ID_OBRA"_s};
    if (tabela == u"RESPONSAVEL"_s)
        return {u"ID_RESPONSAVEL"_s};
    if (tabela == u"PREFEITURA"_s)
        return {u"ID_PREFEITURA"_s};
    return {};
}

QString TabelasBackup::tabelaDoArquivo(const QString &nomeGuardado)
{
    static const QRegularExpression separadores(u"[\\\\/]"_s);
    // Only the part after the last slash or backslash counts, so folders stored in the archive are
    // ignored. An entry matching no table gives an empty name, which the restore skips.
    const QString nome = nomeGuardado.section(separadores, -1);
    for (const QString &t : nomes())
        if (nome.compare(arquivo(t), Qt::CaseInsensitive) == 0)
            return t;
    return {};
}

} // namespace vireo::backup
