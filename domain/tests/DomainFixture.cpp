/*
 * Builds a new register database for each test and registers it with the session, so that helpers
 * which look up the application's database find this one. SetUp creates the file, then the schema,
 * then registers; TearDown undoes the registration. The remaining methods insert rows with usable
 * defaults and hand back the generated keys that later rows refer to.
 */
#include "DomainFixture.h"

#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"

#include <QDateTime>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireo::domain::test {

void RegisterDatabase::SetUp()
{
    params = vireo::test::newDatabaseParams(dir);
    db = db::Database::create(params);
    Schema::cria(db);
    db::Session::registerDatabase(db);
}

void RegisterDatabase::TearDown()
{
    db::Session::unregisterDatabase(db);
}

void RegisterDatabase::recreateAsVersion1()
{
    // The old database leaves the session before it is dropped, and the new one enters it only
    // once its schema exists. The same params are used again, so TearDown works unchanged.
    db::Session::unregisterDatabase(db);
    db.drop();
    db = db::Database::create(params);
    Schema::cria(db, 1);
    db::Session::registerDatabase(db);
}

db::Value RegisterDatabase::insert(const QString &table, const QVariantMap &values, const QString &returning)
{
    return vireo::test::insertRow(db, table, values, returning);
}

int RegisterDatabase::addWorkWithOwner(const QString &owner, const QVariantMap &work)
{
    // The owner is inserted only once, so several works can share one owner.
    if (db.scalar(u"SELECT COUNT(*) FROM RESPONSAVEL WHERE ID_RESPONSAVEL = ?"_s, {owner}).toInt() == 0) {
        // A 14-character owner gets type "1", any other length type "3".
        insert(u"RESPONSAVEL"_s, {{u"ID_RESPONSAVEL"_s, owner},
                                  {u"CS_TIP_RESP"_s, owner.size() == 14 ? u"1"_s : u"3"_s},
                                  {u"NM_RESPONSAVEL"_s, u"Proprietário "_s + owner},
                                  {u"NM_ENDERECO"_s, u"Rua das Flores"_s},
                                  {u"NU_ENDERECO"_s, u"100"_s},
                                  {u"COMPL_ENDERECO"_s, u"Apto 1"_s}});
    }
    QVariantMap w{{u"NM_OBRA"_s, u"Residência"_s},
                  {u"NM_ENDERECO"_s, u"Avenida Brasil"_s},
                  {u"NU_ENDERECO"_s, u"1500"_s},
                  {u"COMPL_ENDERECO"_s, u"Fundos"_s},
                  {u"DT_INICIO"_s, QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                  {u"DT_ATUALIZACAO"_s, QDateTime(QDate(2026, 3, 2), QTime(10, 30))}};
    // The caller's values replace defaults of the same name and add further columns.
    for (auto it = work.begin(); it != work.end(); ++it)
        w.insert(it.key(), it.value());
    // The generated key is needed here because the link row below refers to it.
    const int id = insert(u"OBRA"_s, w, u"ID_OBRA"_s).toInt();
    insert(u"VINCULO"_s, {{u"ID_RESPONSAVEL"_s, owner},
                          {u"ID_OBRA"_s, id},
                          {u"TP_QUALIFIC_KELM"_s, u"51"_s},
                          {u"DT_INICIO_PERIODO"_s, QDateTime(QDate(2026, 3, 2), QTime(10, 30))}});
    return id;
}

int RegisterDatabase::addCertificate(int work, const QString &number, const QString &type)
{
    return insert(u"HABITESE"_s,
                  {{u"ID_OBRA"_s, work},
                   {u"ID_HABITESE"_s, number},
                   {u"CS_TIP_HABITESE"_s, type},
                   {u"DT_HABITESE"_s, QDateTime(QDate(2026, 6, 1), QTime(0, 0))},
                   {u"AREA"_s, 80.5}},
                  u"SEQUENCIAL_HABITESE"_s)
        .toInt();
}

} // namespace vireo::domain::test
