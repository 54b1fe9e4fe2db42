#include "DadosBanco.h"

namespace vireo::backup::detail {

bool existeGenerator(db::Transaction &tr, const QString &nome)
{
    return !tr.queryAll(QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), {nome.toUpper()}).empty();
}

std::int32_t valorGenerator(db::Transaction &tr, const QString &nome)
{
    if (!existeGenerator(tr, nome))
        return 0;
    return tr.scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(nome.toUpper())).toInt();
}

std::int32_t versaoBanco(db::Transaction &tr)
{
    const auto rows = tr.queryAll(QStringLiteral("SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = 'VERSAO_BANCO'"));
    if (rows.empty())
        return -1;
    bool ok = false;
    const int v = rows.front().front().toString().trimmed().toInt(&ok);
    return ok ? v : -1;
}

Prefeitura prefeitura(db::Transaction &tr)
{
    const auto rows = tr.queryAll(QStringLiteral("SELECT FIRST 1 ID_PREFEITURA, ID_DEPARTAMENTO FROM PREFEITURA"));
    if (rows.empty())
        return {};
    return {rows.front()[0].toString(), rows.front()[1].toString()};
}

int outrasConexoes(db::Transaction &tr)
{
    return tr.scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                    "AND MON$SYSTEM_FLAG = 0"))
        .toInt();
}

} // namespace vireo::backup::detail
