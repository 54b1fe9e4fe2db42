#include "CepFixture.h"

#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"

#include <QFile>

#include <algorithm>

namespace vireo::cep::test {

const std::vector<QStringList> &CepDatabase::linhas()
{
    static const std::vector<QStringList> l{
        {"83005000", "RUA", "XV DE NOVEMBRO", "CENTRO", "PR", "41250", "41001"},
        {"83005010", "RUA", "MARECHAL FLORIANO PEIXOTO", "CENTRO", "PR", "41250", "41001"},
        {"83005020", "AVENIDA", "DAS TORRES", "AFONSO PENA", "PR", "41250", "41001"},
        {"83015000", "RUA", "OLHO D'ÁGUA", "SÃO PEDRO", "PR", "41250", "41001"},
        {"83025000", "RUA", "JOÃO_DA_SILVA 100%", "CENTRO", "PR", "41250", "41001"},
        {"83090000", "", "", "", "PR", "41250", "41001"},
        {"80010000", "RUA", "XV DE NOVEMBRO", "CENTRO", "PR", "41069", "41002"},
        {"80020000", "PRAÇA", "TIRADENTES", "CENTRO", "PR", "41069", "41002"},
        {"01001000", "PRAÇA", "DA SÉ", "SÉ", "SP", "35503", "21001"},
        {"01310100", "AVENIDA", "PAULISTA", "BELA VISTA", "SP", "35503", "21001"},
    };
    return l;
}

void CepDatabase::SetUp()
{
    params = vireo::test::newDatabaseParams(dir);
    db = db::Database::create(params);
    domain::Schema::cria(db);
    db::Transaction tr = db.startTransaction();
    tr.execute(QStringLiteral("INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES ('412500', 'SÃO JOSÉ DOS PINHAIS')"));
    tr.execute(QStringLiteral("INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES ('410690', 'CURITIBA')"));
    tr.execute(QStringLiteral("INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES ('355030', 'SÃO PAULO')"));
    for (const QStringList &l : linhas()) {
        std::vector<db::Value> v;
        for (const QString &c : l)
            v.push_back(c.isEmpty() ? db::null() : db::Value(c));
        tr.execute(QStringLiteral("INSERT INTO TAB_CEP (NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO, SG_UF, "
                                  "ID_MUNI_PREV, ID_PAF) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   v);
    }
    tr.commit();
    db::Session::registerDatabase(db);
}

void CepDatabase::TearDown()
{
    db::Session::unregisterDatabase(db);
    if (db.isOpen())
        db.detach();
}

QStringList CepDatabase::codigos(const QString &sql, const std::vector<db::Value> &p)
{
    QStringList r;
    for (const db::Row &row : db.queryAll(sql, p))
        r << row[0].toString();
    std::sort(r.begin(), r.end());
    return r;
}

QString CepDatabase::arquivo(const QString &nome, const QByteArray &conteudo)
{
    const QString caminho = dir.file(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    return caminho;
}

QString CepDatabase::dtAtuCep()
{
    return db.scalar(QStringLiteral("SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = 'DT_ATU_CEP'")).toString();
}

} // namespace vireo::cep::test
