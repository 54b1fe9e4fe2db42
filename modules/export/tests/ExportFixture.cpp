/*
 * Gives each export test a new database with the schema and one city hall record, plus helpers
 * that add owners, works and certificates and read back what a run left behind. The database is
 * registered with the session while the test runs, because a default-constructed TExportacao takes
 * the session's first one. Tests add an owner, then a work linked to it, then its certificates,
 * and after the run check the marks in the database and the files in the output directory.
 */
#include "ExportFixture.h"

#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"

#include "qor/CodePages.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace vireo::exportacao::test {

void ExportDatabase::SetUp() { createDatabase(vireo::test::newDatabaseParams(dir)); }

void ExportDatabase::createDatabase(const db::ConnectionParams &at)
{
    params = at;
    db = db::Database::create(params);
    domain::Schema::cria(db);
    db::Session::registerDatabase(db);
    // A run needs this row: ID_PREFEITURA names the file, and without it the run stops with the
    // message about missing city hall data.
    insert(u"PREFEITURA"_s, {{u"ID_PREFEITURA"_s, u"12345678000199"_s},
                             {u"NM_PREFEITURA"_s, u"Prefeitura Municipal de São José"_s},
                             {u"ID_DEPARTAMENTO"_s, u"Secretaria de Urbanismo"_s},
                             {u"NM_ENDERECO"_s, u"Praça da Matriz"_s},
                             {u"NU_ENDERECO"_s, u"1"_s},
                             {u"COMPL_ENDERECO"_s, u"Térreo"_s},
                             {u"NM_BAIRRO"_s, u"Centro"_s},
                             {u"NU_CEP"_s, u"83000000"_s},
                             {u"ID_MUNICIPIO"_s, u"41250"_s},
                             {u"NM_CIDADE"_s, u"São José dos Pinhais"_s},
                             {u"CS_UF"_s, u"PR"_s},
                             {u"NU_TELEFONE"_s, u"4133330000"_s},
                             {u"TE_EMAIL"_s, u"obras@sjp.pr.gov.br"_s}});
}

void ExportDatabase::TearDown() { db::Session::unregisterDatabase(db); }

db::Value ExportDatabase::insert(const QString &table, const QVariantMap &values, const QString &returning)
{
    return vireo::test::insertRow(db, table, values, returning);
}

void ExportDatabase::addOwner(const QString &id, const QVariantMap &values)
{
    // An id of 14 characters, such as 12345678000199, gets type 1 and any other length type 3. The
    // work's link applies the same test.
    QVariantMap r{{u"ID_RESPONSAVEL"_s, id},
                  {u"CS_TIP_RESP"_s, id.size() == 14 ? u"1"_s : u"3"_s},
                  {u"NM_RESPONSAVEL"_s, u"Proprietário "_s + id},
                  {u"NM_ENDERECO"_s, u"Rua das Flores"_s},
                  {u"NU_ENDERECO"_s, u"120"_s},
                  {u"COMPL_ENDERECO"_s, u"Fundos"_s},
                  {u"NM_BAIRRO"_s, u"Centro"_s},
                  {u"NU_CEP"_s, u"83005000"_s},
                  {u"ID_MUNICIPIO"_s, u"41250"_s},
                  {u"CS_UF"_s, u"PR"_s}};
    // The caller's values go in last, since insert replaces the value of a key already there.
    for (auto it = values.begin(); it != values.end(); ++it)
        r.insert(it.key(), it.value());
    insert(u"RESPONSAVEL"_s, r);
}

int ExportDatabase::addWork(const QString &owner, const QDateTime &updated, const QVariantMap &values)
{
    // The update date decides the period, start included and end excluded: 1 March 00:00 belongs
    // to March, 1 April 00:00 does not. The permit number comes from a counter and is never empty
    // by default, because the export leaves out works without one; a test can pass an empty
    // ID_ALVARA to get such a work.
    QVariantMap w{{u"NM_OBRA"_s, u"Residência"_s},
                  {u"ID_ALVARA"_s, QString::number(++m_alvara) + u"/2026"_s},
                  {u"DT_ALVARA"_s, updated},
                  {u"NM_ENDERECO"_s, u"Avenida Brasil"_s},
                  {u"NU_ENDERECO"_s, u"1500"_s},
                  {u"COMPL_ENDERECO"_s, u"Casa 2"_s},
                  {u"NM_BAIRRO"_s, u"Centro"_s},
                  {u"NU_CEP"_s, u"83005001"_s},
                  {u"ID_MUNICIPIO"_s, u"41250"_s},
                  {u"CS_UF"_s, u"PR"_s},
                  {u"DT_INICIO"_s, updated},
                  {u"CS_TIP_OCUP_CONSTR"_s, u"0"_s},
                  {u"CS_TIP_CONSTR_CONSTR"_s, u"0"_s},
                  {u"VL_AREA_CONSTR"_s, 80.0},
                  {u"NU_UNIDADE"_s, 1},
                  {u"NU_PAVIMENTO"_s, 1},
                  {u"DT_ATUALIZACAO"_s, updated}};
    for (auto it = values.begin(); it != values.end(); ++it)
        w.insert(it.key(), it.value());
    const int id = insert(u"OBRA"_s, w, u"ID_OBRA"_s).toInt();
    // The export reaches a work through its links, one line per link, so a work without this row
    // would not be listed. A second owner needs another VINCULO row.
    insert(u"VINCULO"_s, {{u"ID_RESPONSAVEL"_s, owner},
                          {u"ID_OBRA"_s, id},
                          {u"CS_TIPO_RESPONSAVEL"_s, owner.size() == 14 ? u"1"_s : u"3"_s},
                          {u"TP_QUALIFIC_KELM"_s, u"51"_s},
                          {u"DT_INICIO_PERIODO"_s, updated}});
    return id;
}

// SEQUENCIAL_HABITESE is not set here, although it ranks certificates of the same date. A
// certificate dated in the period also brings in a work last updated outside it, provided it has
// the work's highest sequence.
void ExportDatabase::addCertificate(int work, const QString &number, const QDateTime &date, double area, const QString &type)
{
    insert(u"HABITESE"_s, {{u"ID_OBRA"_s, work},
                           {u"ID_HABITESE"_s, number},
                           {u"DT_HABITESE"_s, date},
                           {u"AREA"_s, area},
                           {u"CS_TIP_HABITESE"_s, type}});
}

// After a run that settled its marks, a work it wrote reads S if the run succeeded and N if it
// failed.
QString ExportDatabase::mark(int work)
{
    return db.scalar(u"SELECT IN_TRANSMITIDO FROM OBRA WHERE ID_OBRA = ?"_s, {work}).toString();
}

// Hidden files are included because the run's temporaries start with a dot: one left behind shows
// up here.
QStringList ExportDatabase::files() const
{
    return QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList ExportDatabase::readLines(const QString &path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return {};
    }
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList lines;
    // The split leaves an empty piece after the last line feed, which is skipped: "A\r\nB\r\n"
    // gives "A\r", "B\r" and "". A blank line of the file still holds its CR, so it is kept as an
    // empty string.
    for (const QByteArray &l : bytes.split('\n')) {
        if (l.isEmpty())
            continue;
        EXPECT_TRUE(l.endsWith('\r')) << "line without CR";
        lines << qor::fromWindows1252(l.chopped(1));
    }
    EXPECT_FALSE(bytes.contains('\x1A')); // no end-of-file byte
    return lines;
}

} // namespace vireo::exportacao::test
