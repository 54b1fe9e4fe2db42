/*
 * Builds a new database with the register schema for each test, fills it with known municipalities
 * and postal codes, and registers it as the program's connection. The helpers query that database
 * and write input files into the test's folder.
 */
#include "CepFixture.h"

#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireo::cep::test {

// Test expectations depend on these rows: six codes carry 41250, two 41069 and two 35503. Changing
// a code, street or municipality alters the results other tests compare. The blank fields of
// 83090000 are stored as NULL.
const std::vector<QStringList> &CepDatabase::linhas()
{
    static const std::vector<QStringList> l{
        {u"83005000"_s, u"RUA"_s, u"XV DE NOVEMBRO"_s, u"CENTRO"_s, u"PR"_s, u"41250"_s, u"41001"_s},
        {u"83005010"_s, u"RUA"_s, u"MARECHAL FLORIANO PEIXOTO"_s, u"CENTRO"_s, u"PR"_s, u"41250"_s, u"41001"_s},
        {u"83005020"_s, u"AVENIDA"_s, u"DAS TORRES"_s, u"AFONSO PENA"_s, u"PR"_s, u"41250"_s, u"41001"_s},
        {u"83015000"_s, u"RUA"_s, u"OLHO D'ÁGUA"_s, u"SÃO PEDRO"_s, u"PR"_s, u"41250"_s, u"41001"_s},
        {u"83025000"_s, u"RUA"_s, u"JOÃO_DA_SILVA 100%"_s, u"CENTRO"_s, u"PR"_s, u"41250"_s, u"41001"_s},
        {u"83090000"_s, u""_s, u""_s, u""_s, u"PR"_s, u"41250"_s, u"41001"_s},
        {u"80010000"_s, u"RUA"_s, u"XV DE NOVEMBRO"_s, u"CENTRO"_s, u"PR"_s, u"41069"_s, u"41002"_s},
        {u"80020000"_s, u"PRAÇA"_s, u"TIRADENTES"_s, u"CENTRO"_s, u"PR"_s, u"41069"_s, u"41002"_s},
        {u"01001000"_s, u"PRAÇA"_s, u"DA SÉ"_s, u"SÉ"_s, u"SP"_s, u"35503"_s, u"21001"_s},
        {u"01310100"_s, u"AVENIDA"_s, u"PAULISTA"_s, u"BELA VISTA"_s, u"SP"_s, u"35503"_s, u"21001"_s},
    };
    return l;
}

void CepDatabase::SetUp()
{
    params = vireo::test::newDatabaseParams(dir);
    db = db::Database::create(params);
    domain::Schema::cria(db);
    db::Transaction tr = db.startTransaction();
    // The municipality codes have six digits, while the postal rows carry the first five: 412500
    // here is 41250 there.
    tr.execute(u"INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES ('412500', 'SÃO JOSÉ DOS PINHAIS')"_s);
    tr.execute(u"INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES ('410690', 'CURITIBA')"_s);
    tr.execute(u"INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES ('355030', 'SÃO PAULO')"_s);
    for (const QStringList &l : linhas()) {
        std::vector<db::Value> v;
        for (const QString &c : l)
            v.push_back(c.isEmpty() ? db::null() : db::Value(c));
        tr.execute(u"INSERT INTO TAB_CEP (NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO, SG_UF, "
                    "ID_MUNI_PREV, ID_PAF) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                   v);
    }
    // Committed before registration, so whatever uses the registered connection finds the rows in
    // place.
    tr.commit();
    db::Session::registerDatabase(db);
}

void CepDatabase::TearDown()
{
    // Also runs after a test that has already unregistered the database itself.
    db::Session::unregisterDatabase(db);
    if (db.isOpen())
        db.detach();
}

QStringList CepDatabase::codigos(const QString &sql, const std::vector<db::Value> &p)
{
    QStringList r;
    for (const db::Row &row : db.queryAll(sql, p))
        r << row[0].toString();
    // Sorted so that comparisons do not depend on the order in which the engine returns rows.
    std::sort(r.begin(), r.end());
    return r;
}

QString CepDatabase::arquivo(const QString &nome, const QByteArray &conteudo)
{
    const QString caminho = dir.file(nome);
    QFile f(caminho);
    // A function returning a value cannot use ASSERT_TRUE, so a failed open is recorded and
    // execution goes on. The file is closed when f leaves scope, before the caller uses the path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    return caminho;
}

QString CepDatabase::dtAtuCep()
{
    return db.scalar(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = 'DT_ATU_CEP'"_s).toString();
}

} // namespace vireo::cep::test
