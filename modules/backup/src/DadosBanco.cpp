/*
 * Answers small questions about the register and its engine through the caller's transaction,
 * which these functions neither commit nor roll back. Missing data comes back as 0, -1 or empty
 * texts.
 */
#include "DadosBanco.h"

using namespace Qt::StringLiterals;

namespace vireo::backup::detail {

bool existeGenerator(db::Transaction &tr, const QString &nome)
{
    return !tr.queryAll(u"SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"_s, {nome.toUpper()}).empty();
}

std::int32_t valorGenerator(db::Transaction &tr, const QString &nome)
{
    // Checked first because the engine refuses a statement that names an unknown generator.
    if (!existeGenerator(tr, nome))
        return 0;
    // A step of 0 reads the generator without moving it.
    return tr.scalar(u"SELECT GEN_ID(%1, 0) FROM RDB$DATABASE"_s.arg(nome.toUpper())).toInt();
}

std::int32_t versaoBanco(db::Transaction &tr)
{
    const auto rows = tr.queryAll(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = 'VERSAO_BANCO'"_s);
    if (rows.empty())
        return -1;
    bool ok = false;
    const int v = rows.front().front().toString().trimmed().toInt(&ok);
    // Text that is not a number gives -1, just like a missing row.
    return ok ? v : -1;
}

Prefeitura prefeitura(db::Transaction &tr)
{
    const auto rows = tr.queryAll(u"SELECT FIRST 1 ID_PREFEITURA, ID_DEPARTAMENTO FROM PREFEITURA"_s);
    if (rows.empty())
        return {};
    return {rows.front()[0].toString(), rows.front()[1].toString()};
}

int outrasConexoes(db::Transaction &tr)
{
    // The monitoring tables are a snapshot kept for the whole transaction, so a fresh count needs
    // a new one.
    return tr.scalar(u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                      "AND MON$SYSTEM_FLAG = 0"_s)
        .toInt();
}

} // namespace vireo::backup::detail
