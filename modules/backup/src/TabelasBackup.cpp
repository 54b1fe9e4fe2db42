#include "vireo/backup/TabelasBackup.h"

#include <QRegularExpression>

namespace vireo::backup {

const QStringList &TabelasBackup::nomes()
{
    static const QStringList n{QStringLiteral("VINCULO"), QStringLiteral("HABITESE"), QStringLiteral("OBRA"),
                               QStringLiteral("RESPONSAVEL"), QStringLiteral("PREFEITURA")};
    return n;
}

QStringList TabelasBackup::chave(const QString &tabela)
{
    if (tabela == QStringLiteral("VINCULO"))
        return {QStringLiteral("SEQ_VINC")};
    if (tabela == QStringLiteral("HABITESE"))
        return {QStringLiteral("SEQUENCIAL_HABITESE")};
    if (tabela == QStringLiteral("OBRA"))
        return {QStringLiteral("ID_OBRA")};
    if (tabela == QStringLiteral("RESPONSAVEL"))
        return {QStringLiteral("ID_RESPONSAVEL")};
    if (tabela == QStringLiteral("PREFEITURA"))
        return {QStringLiteral("ID_PREFEITURA")};
    return {};
}

QString TabelasBackup::tabelaDoArquivo(const QString &nomeGuardado)
{
    static const QRegularExpression separadores(QStringLiteral("[\\\\/]"));
    const QString nome = nomeGuardado.section(separadores, -1);
    for (const QString &t : nomes())
        if (nome.compare(arquivo(t), Qt::CaseInsensitive) == 0)
            return t;
    return {};
}

} // namespace vireo::backup
