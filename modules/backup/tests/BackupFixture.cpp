/*
 * Gives each backup test a freshly created database filled with sample rows, plus helpers to
 * insert rows, dump a table as text and read or set generators. SetUp() redirects the program's
 * folder, creates and registers the database, then fills it; TearDown() undoes the registration
 * and the redirection. The sample values are chosen to be hard to carry through a copy and a
 * restore, and linhas() renders them so that small differences show when two databases are
 * compared.
 */
#include "BackupFixture.h"

#include "vireo/backup/TabelasBackup.h"
#include "vireo/db/Session.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/AppPathOverride.h"
#include "vireo/domain/Schema.h"

using namespace Qt::StringLiterals;

namespace vireo::backup::test {

void BackupDatabase::SetUp()
{
    // ctest runs each case in its own process, at the same time as the others: what a run
    // writes beside the program (the automatic copies, the restore log) goes to a folder of
    // this case's own.
    domain::VireoLib::setAppPathOverride(programa.path());
    db = novoBanco(u"origem.fdb"_s);
    db::Session::registerDatabase(db);
    preenche(db);
}

void BackupDatabase::TearDown()
{
    db::Session::unregisterDatabase(db);
    domain::VireoLib::setAppPathOverride(QString());
}

// Creates the schema but adds no sample rows, so a test can use the result as an empty target for
// a restore.
db::Database BackupDatabase::novoBanco(const QString &nome)
{
    db::Database d = db::Database::create(vireo::test::newDatabaseParams(dir, nome));
    domain::Schema::cria(d);
    return d;
}

db::Value BackupDatabase::insere(db::Database &d, const QString &tabela, const QVariantMap &valores)
{
    QStringList marcas;
    std::vector<db::Value> params;
    // The map iterates in key order, the same order keys() gives below, so each value lines up
    // with its column.
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        marcas << u"?"_s;
        params.push_back(it.value());
    }
    d.executeCommitted(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(tabela, valores.keys().join(u", "_s), marcas.join(u", "_s)), params);
    // The result is an empty value, not the key of the new row.
    return {};
}

// The rows that VINCULO and HABITESE point to through ID_OBRA and ID_RESPONSAVEL go in before
// them. Accents, quotes, ampersands, angle brackets, empty texts and single blanks are mixed in to
// exercise the encoding of texts.
void BackupDatabase::preenche(db::Database &d)
{
    insere(d, u"PREFEITURA"_s, {{u"ID_PREFEITURA"_s, u"12345678000199"_s},
                                {u"NM_PREFEITURA"_s, u"Prefeitura Municipal de São José & <Região> \"Sul\""_s},
                                {u"ID_DEPARTAMENTO"_s, u"Secretaria de Urbanismo"_s},
                                {u"COMPL_ENDERECO"_s, u""_s},
                                {u"CS_UF"_s, u"PR"_s},
                                {u"CS_SEQ_ALVARA"_s, u"T"_s}});
    insere(d, u"RESPONSAVEL"_s, {{u"ID_RESPONSAVEL"_s, u"11122233344"_s}, {u"CS_TIP_RESP"_s, u"3"_s},
                                 {u"NM_RESPONSAVEL"_s, u"João da Conceição"_s}, {u"CS_UF"_s, u" "_s},
                                 {u"COMPL_ENDERECO"_s, u""_s},
                                 {u"DT_ATUALIZACAO"_s, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678))}});
    insere(d, u"RESPONSAVEL"_s, {{u"ID_RESPONSAVEL"_s, u"12345678000272"_s}, {u"CS_TIP_RESP"_s, u"1"_s},
                                 {u"NM_RESPONSAVEL"_s, u"Construtora Ação & Cia \"Ltda\" <filial>"_s}});
    // Line breaks, a tab, accents and the euro sign, which Windows-1252 can hold but Latin-1
    // cannot.
    const QString obs = u"Primeira linha\r\nSegunda linha\tcom tab\r\nTerceira: ç ã é €"_s;
    for (int i = 1; i <= 3; ++i) {
        // The three works get the keys 10, 20 and 30; the third has a null ID_ALVARA, and the
        // second an empty TX_OBS. The areas 0.1 + i and 1/3 have no exact binary form, so lost
        // digits would show in a comparison.
        insere(d, u"OBRA"_s, {{u"ID_OBRA"_s, i * 10},
                              {u"NM_OBRA"_s, u"Residência nº %1"_s.arg(i)},
                              {u"ID_ALVARA"_s, i == 3 ? QVariant() : QVariant(u"%1/2026"_s.arg(i))},
                              {u"DT_ALVARA"_s, QDateTime(QDate(2026, 2, i), QTime(10, 20, 30, 123))},
                              // Short, empty and long (one that the copy reads as a BLOB).
                              {u"TX_OBS"_s, i == 2 ? QVariant(u""_s) : i == 3 ? QVariant(obs.repeated(40)) : QVariant(obs)},
                              {u"CS_TIP_OCUP_CONSTR"_s, u" "_s},
                              {u"VL_AREA_CONSTR"_s, 0.1 + i},
                              {u"VL_AREA_EXISTENTE"_s, 1.0 / 3.0},
                              {u"NU_PAVIMENTO"_s, 2},
                              {u"DT_ATUALIZACAO"_s, QDateTime(QDate(2026, 3, i), QTime(23, 59, 59, 999))}});
        // The keys are 101 to 103, and the second link alone points to the other RESPONSAVEL row.
        insere(d, u"VINCULO"_s, {{u"ID_RESPONSAVEL"_s, i == 2 ? u"12345678000272"_s : u"11122233344"_s},
                                 {u"ID_OBRA"_s, i * 10}, {u"SEQ_VINC"_s, i + 100}, {u"TP_QUALIFIC_KELM"_s, u"1"_s},
                                 {u"DT_INICIO_PERIODO"_s, QDateTime(QDate(2026, 1, 1), QTime())}});
    }
    insere(d, u"HABITESE"_s, {{u"SEQUENCIAL_HABITESE"_s, 7}, {u"ID_HABITESE"_s, u"1/2026"_s}, {u"CS_TIP_HABITESE"_s, u"P"_s},
                              {u"ID_OBRA"_s, 10}, {u"AREA"_s, 55.25}, {u"TX_OBS"_s, obs},
                              {u"DT_HABITESE"_s, QDateTime(QDate(2026, 4, 5), QTime(6, 7, 8, 9))}});
    insere(d, u"HABITESE"_s, {{u"SEQUENCIAL_HABITESE"_s, 9}, {u"ID_HABITESE"_s, u"2/2026"_s}, {u"CS_TIP_HABITESE"_s, u"T"_s},
                              {u"ID_OBRA"_s, 10}, {u"AREA"_s, 100.0}, {u"TX_OBS"_s, QString(1000, u'ç')}});
    // These two match no key in the rows: the restore takes them from the archive title, not from
    // the tables.
    alteraGenerator(d, u"GEN_ALVARA"_s, 42);
    alteraGenerator(d, u"GEN_HABITESE"_s, 17);
    // This and the next two equal the largest keys inserted above (30, 103 and 9), the values the
    // restore works out from the reloaded rows.
    alteraGenerator(d, u"SEQUENCIAL_OBRA"_s, 30);
    alteraGenerator(d, u"VINCULO_SEQ_VINC"_s, 103);
    alteraGenerator(d, u"GEN_SEQ_HABITESE"_s, 9);
}

QStringList BackupDatabase::linhas(db::Database &d, const QString &tabela)
{
    QStringList r;
    db::Transaction tr = d.startTransaction();
    const QStringList chave = TabelasBackup::chave(tabela);
    // Sorting by the key makes the list independent of the order in which the rows were stored; a
    // table without a known key is sorted by its first column.
    db::Statement st = d.prepare(tr, u"SELECT * FROM %1 ORDER BY %2"_s.arg(tabela, chave.isEmpty() ? u"1"_s : chave.join(u", "_s)));
    st.execute(tr);
    while (st.fetch()) {
        QStringList campos;
        for (int i = 0; i < st.columnCount(); ++i) {
            const db::Value v = st.value(i);
            // A null becomes <null> while an empty text becomes '', so the two stay distinct.
            // Dates keep their milliseconds, and 17 significant digits are enough to tell any two
            // doubles apart.
            const QString texto = db::isNull(v) ? u"<null>"_s
                                  : v.typeId() == QMetaType::QDateTime
                                      ? v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s)
                                  : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                    : u"'"_s + v.toString() + u"'"_s;
            campos << st.columns()[size_t(i)].name + u'=' + texto;
        }
        r << campos.join(u"|"_s);
    }
    tr.commit();
    return r;
}

std::int32_t BackupDatabase::generator(db::Database &d, const QString &nome)
{
    // A step of 0 returns the current value and leaves the generator where it was.
    return d.scalar(u"SELECT GEN_ID(%1, 0) FROM RDB$DATABASE"_s.arg(nome)).toInt();
}

void BackupDatabase::alteraGenerator(db::Database &d, const QString &nome, std::int32_t valor)
{
    d.executeCommitted(u"SET GENERATOR %1 TO %2"_s.arg(nome).arg(valor));
}

} // namespace vireo::backup::test
