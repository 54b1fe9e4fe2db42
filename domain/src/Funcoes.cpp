#include "vireo/domain/Funcoes.h"

#include "Library.h"
#include "vireo/domain/SqlText.h"

// The original unit runs these on a framework query; plain statements with the same SQL
// texts behave the same on the database.
namespace vireo::domain::Funcoes {

using detail::applicationDatabase;
using detail::asInt32;

bool ExisteGenerator(const QString &nome)
{
    const QString sql = QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS\n"
                                       "WHERE LOWER(RDB$GENERATOR_NAME) = ")
                        + SqlText::literal(nome.toLower());
    db::Database db = applicationDatabase();
    return db.autoRun([&](db::Transaction &t) { return !t.queryAll(sql).empty(); });
}

std::int32_t PegaGenerator(const QString &nome)
{
    if (!ExisteGenerator(nome))
        return 0;
    const QString sql =
        QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(SqlText::name(nome).toUpper());
    db::Database db = applicationDatabase();
    return db.autoRun([&](db::Transaction &t) { return asInt32(t.scalar(sql)); });
}

bool AlteraGenerator(const QString &nome, std::int32_t valor)
{
    if (!ExisteGenerator(nome))
        return false;
    const QString sql = QStringLiteral("SET GENERATOR %1 TO %2").arg(SqlText::name(nome).toUpper()).arg(valor);
    db::Database db = applicationDatabase();
    db.autoRun([&](db::Transaction &t) { t.executeImmediate(sql); });
    return true;
}

} // namespace vireo::domain::Funcoes
