/*
 * Small helpers that ask the application's Firebird database about its generators, views, columns
 * and municipality record, and change generators or column descriptions. Each helper builds its
 * SQL as text, takes the database from applicationDatabase() and hands a lambda to autoRun, which
 * supplies the transaction. Identifiers go through SqlText::name and compared strings through
 * SqlText::literal, because identifiers cannot be bound as parameters. No state is kept between
 * calls, so two calls are two separate units of work.
 */
#include "vireo/domain/VireoLib.h"

#include "Library.h"
#include "vireo/domain/SqlText.h"

using namespace Qt::StringLiterals;

namespace vireo::domain::VireoLib {

using detail::applicationDatabase;
using detail::asInt32;

// Both sides are lowered, so the search ignores case: "Gen_Obra" finds GEN_OBRA.
bool ExisteGenerator(const QString &nome)
{
    const QString sql = u"SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS\n"
                         "WHERE LOWER(RDB$GENERATOR_NAME) = "_s
                        + SqlText::literal(nome.toLower());
    db::Database db = applicationDatabase();
    return db.autoRun([&](db::Transaction &t) { return !t.queryAll(sql).empty(); });
}

bool CriaGenerator(const QString &nome, std::int32_t valorInicial)
{
    // An existing generator counts as success and keeps its current value; valorInicial is applied
    // only to one created here.
    if (ExisteGenerator(nome))
        return true;
    const QString upper = SqlText::name(nome).toUpper();
    db::Database db = applicationDatabase();
    db.autoRun([&](db::Transaction &t) {
        t.executeImmediate(u"CREATE GENERATOR "_s + upper);
        t.executeImmediate(u"SET GENERATOR %1 TO %2"_s.arg(upper).arg(valorInicial));
    });
    // The answer comes from a second look at the catalogue, made after the creating autoRun has
    // ended.
    return ExisteGenerator(nome);
}

// A step of 0 reads the current value and a step of 1 advances it first, so with the generator at
// 7 the results are 7 and 8. Generators live outside transaction control: a number taken is not
// given back by a rollback.
std::int32_t PegaGenerator(const QString &nome, bool incrementa)
{
    const QString sql = u"SELECT GEN_ID(%1, %2) FROM RDB$DATABASE"_s
                            .arg(SqlText::name(nome), incrementa ? u"1"_s : u"0"_s);
    db::Database db = applicationDatabase();
    return db.autoRun([&](db::Transaction &t) { return asInt32(t.scalar(sql)); });
}

void AlteraGenerator(const QString &nome, std::int32_t valor)
{
    const QString sql = u"SET GENERATOR %1 to %2"_s.arg(SqlText::name(nome)).arg(valor);
    db::Database db = applicationDatabase();
    db.autoRun([&](db::Transaction &t) { t.executeImmediate(sql); });
}

TRegPrefeitura PegaDadosPrefeitura()
{
    db::Database db = applicationDatabase();
    return db.autoRun([&](db::Transaction &t) {
        TRegPrefeitura r;
        // Only the first row is read. With an empty table the caller gets a default-constructed
        // record rather than an error.
        db::Statement s = db.prepare(t, u"SELECT * FROM PREFEITURA"_s);
        s.execute(t);
        if (!s.fetch())
            return r;
        const auto text = [&](const char *column) { return s.value(QString::fromLatin1(column)).toString(); };
        r.IdPrefeitura = text("ID_PREFEITURA");
        r.Codigo = text("CODIGO");
        r.NmPrefeitura = text("NM_PREFEITURA");
        r.NmEndereco = text("NM_ENDERECO");
        r.NuEndereco = text("NU_ENDERECO");
        r.ComplEndereco = text("COMPL_ENDERECO");
        r.NmBairro = text("NM_BAIRRO");
        r.NuCep = text("NU_CEP");
        r.IdMunicipio = text("ID_MUNICIPIO");
        r.NmCidade = text("NM_CIDADE");
        r.CsUf = text("CS_UF");
        r.NuTelefone = text("NU_TELEFONE");
        r.TeEmail = text("TE_EMAIL");
        r.IdDepartamento = text("ID_DEPARTAMENTO");
        // The flags are stored as text; "T" alone means true, so a null or a lower-case "t" gives
        // false.
        r.SeqAlvara = text("CS_SEQ_ALVARA") == u"T"_s;
        r.SeqHabitese = text("CS_SEQ_HABITESE") == u"T"_s;
        s.closeCursor();
        return r;
    });
}

// MAX over an empty table is NULL, so the result then depends on how asInt32 converts a null.
std::int32_t PegaMaiorValorCampo(const QString &tabela, const QString &campo)
{
    const QString sql =
        u"SELECT MAX(%1) SEQ FROM %2"_s.arg(SqlText::name(campo), SqlText::name(tabela));
    db::Database db = applicationDatabase();
    return db.autoRun([&](db::Transaction &t) { return asInt32(t.scalar(sql)); });
}

bool ExisteView(const QString &nome)
{
    // The catalogue holds one row for each relation a view draws on, hence the distinct, and
    // stores unquoted names in upper case, hence toUpper.
    const QString sql =
        u"select distinct rdb$view_name from rdb$view_relations where rdb$view_name = "_s
        + SqlText::literal(nome.toUpper());
    db::Database db = applicationDatabase();
    return db.autoRun([&](db::Transaction &t) { return !t.queryAll(sql).empty(); });
}

bool ExisteCampo(const QString &tabela, const QString &campo)
{
    // The condition is false for every row, so the statement serves only to describe the columns.
    // The table has to exist, or the prepare itself fails.
    const QString sql = u"SELECT * FROM "_s + SqlText::name(tabela) + u"\n   WHERE 1 = 0"_s;
    const QString wanted = campo.toUpper();
    db::Database db = applicationDatabase();
    return db.autoRun([&](db::Transaction &t) {
        // Preparing is enough: the column list is known before any row is fetched.
        db::Statement s = db.prepare(t, sql);
        for (const db::ColumnInfo &c : s.columns()) {
            if (c.alias.toUpper() == wanted)
                return true;
        }
        return false;
    });
}

void AtualizaDescricao(const QString &tabela, const QString &campo, const QString &descricao)
{
    // The catalogue cannot be updated directly; COMMENT ON takes no parameters, so the
    // description goes in as a quoted literal.
    const QString sql = u"COMMENT ON COLUMN %1.%2 IS "_s
                            .arg(SqlText::name(tabela).toUpper(), SqlText::name(campo).toUpper())
                        + SqlText::literal(descricao);
    db::Database db = applicationDatabase();
    db.autoRun([&](db::Transaction &t) { t.executeImmediate(sql); });
}

} // namespace vireo::domain::VireoLib
