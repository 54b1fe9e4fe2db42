// The export list reached through the date indexes gives the rows of the plain condition
// over the whole view, on a register holding every case that decides whether a work is
// listed.
#include "ExportFixture.h"

#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/export/TExportacao.h"

#include <gtest/gtest.h>

using namespace vireo::exportacao;
using namespace vireo::exportacao::test;
using namespace Qt::StringLiterals;

namespace {

// The list as the view's own condition states it, over every row of the view.
const QString kListaPelaVisao = u"SELECT * FROM V_DADOS_EXPORTACAO V_dados_exportacao\n"
                                u"WHERE (v_dados_exportacao.numero_alvara is not null) and\n"
                                u"(v_dados_exportacao.numero_alvara <> '') and\n"
                                u"( (DATA_ATUALIZACAO_OBRA >= :DT_INICIO\n"
                                u"                AND DATA_ATUALIZACAO_OBRA < :DT_FIM) or\n"
                                u"\t(DATA_HABITESE >= :DT_INICIO\n"
                                u"                AND DATA_HABITESE < :DT_FIM)   )\n"
                                u"ORDER BY IDENTIFICACAO_OBRA, IDENTIFICACAO_RESPONSAVEL"_s;

// Runs a list query for one month and reads every row back, so that the view's query and the
// indexed ones are compared under the same two bounds. names() reads through nameColumn, which the
// test has to set from a prepared statement first.
class ExportList : public ExportDatabase
{
protected:
    // Each bound is set once by name, although the view's query uses both names twice. The rows
    // are gathered into a vector before the local transaction ends, so two results can be held
    // side by side.
    std::vector<vireo::db::Row> rows(const QString &sql, int mes, int ano)
    {
        vireo::db::Transaction t = db.startTransaction();
        vireo::db::Statement s = db.prepare(t, sql);
        s.setParam(u"DT_INICIO"_s, TExportacao::InicioDoPeriodo(mes, ano));
        s.setParam(u"DT_FIM"_s, TExportacao::FimDoPeriodo(mes, ano));
        s.execute(t);
        std::vector<vireo::db::Row> r;
        while (s.fetch())
            r.push_back(s.row());
        return r;
    }
    QStringList names(const std::vector<vireo::db::Row> &list)
    {
        QStringList r;
        for (const vireo::db::Row &row : list)
            r << row[size_t(nameColumn)].toString();
        return r;
    }
    int nameColumn = -1;
};

} // namespace

TEST_F(ExportList, IndexedListGivesTheRowsOfTheViewsCondition)
{
    addOwner(u"12345678901"_s);
    addOwner(u"11222333000181"_s);
    // The extra columns are copied before the name goes in, so a case can replace a column such as
    // ID_ALVARA. The id comes back for the cases that add certificates or links.
    const auto work = [&](const char *name, const QDateTime &updated, const QVariantMap &more = {}) {
        QVariantMap v = more;
        v.insert(u"NM_OBRA"_s, QString::fromLatin1(name));
        return addWork(u"12345678901"_s, updated, v);
    };
    // The period takes its first instant and stops before the next month's: 1 March 00:00 and 31
    // March 23:59 belong to March, 1 April 00:00 to April and 28 February 23:59 to February.
    work("primeiro instante", at(2026, 3, 1, 0, 0));
    work("ultimo dia a noite", at(2026, 3, 31, 23, 59));
    work("mes seguinte", at(2026, 4, 1, 0, 0));
    work("mes anterior", at(2026, 2, 28, 23, 59));
    // Null and empty permits are dropped by separate conditions. Both works are dated inside
    // March, so only the permit can keep them out.
    work("sem alvara", at(2026, 3, 10), {{u"ID_ALVARA"_s, QVariant()}});
    work("alvara vazio", at(2026, 3, 10), {{u"ID_ALVARA"_s, u""_s}});
    // With its update date set to NULL and no certificate, neither date comparison can be true, so
    // this work is expected in no month.
    const int nuncaSalva = work("nunca salva", at(2026, 3, 10));
    db.executeCommitted(u"UPDATE OBRA SET DT_ATUALIZACAO = NULL WHERE ID_OBRA = ?"_s, {nuncaSalva});
    // Certificates: the view takes the one saved last, whatever its date.
    const int certificadaAbril = work("marco certificada em abril", at(2026, 3, 15));
    // The two dates count independently: this work is listed in March for its update and in April
    // for its certificate.
    addCertificate(certificadaAbril, u"H-1"_s, at(2026, 4, 5), 80.0, u"T"_s);
    const int certificadaMarco = work("fevereiro certificada em marco", at(2026, 2, 10));
    addCertificate(certificadaMarco, u"H-2"_s, at(2026, 3, 20), 80.0, u"T"_s);
    const int anteriorNoMes = work("certificado antigo no mes", at(2026, 1, 10));
    addCertificate(anteriorNoMes, u"H-3"_s, at(2026, 3, 5), 40.0, u"P"_s);
    // H-4 is saved after H-3, so the work is listed in May and not in March, although H-3 lies in
    // March.
    addCertificate(anteriorNoMes, u"H-4"_s, at(2026, 5, 5), 80.0, u"T"_s);
    const int ultimoNoMes = work("ultimo salvo no mes", at(2026, 1, 10));
    addCertificate(ultimoNoMes, u"H-5"_s, at(2026, 6, 5), 40.0, u"P"_s);
    // The reverse case: H-6 is saved last but dated earlier than H-5, so the work counts for March
    // and June stays empty.
    addCertificate(ultimoNoMes, u"H-6"_s, at(2026, 3, 6), 80.0, u"T"_s);
    const int semData = work("certificado sem data", at(2026, 1, 10));
    insert(u"HABITESE"_s, {{u"ID_OBRA"_s, semData}, {u"ID_HABITESE"_s, u"H-7"_s}, {u"DT_HABITESE"_s, QVariant()}});
    const int semAlvaraCertificada = work("sem alvara certificada", at(2026, 1, 10), {{u"ID_ALVARA"_s, QVariant()}});
    // A certificate in March does not make up for the missing permit, as the permit conditions
    // apply to both dates.
    addCertificate(semAlvaraCertificada, u"H-8"_s, at(2026, 3, 7), 80.0, u"T"_s);
    const int ambos = work("atualizada e certificada", at(2026, 3, 8));
    // Both dates fall in March, yet the work must come out once; a list that simply joined the
    // results of two date searches would give it twice.
    addCertificate(ambos, u"H-9"_s, at(2026, 3, 9), 80.0, u"T"_s);
    // Two owners: a row for each link.
    const int doisDonos = work("dois donos", at(2026, 3, 11));
    insert(u"VINCULO"_s, {{u"ID_RESPONSAVEL"_s, u"11222333000181"_s},
                          {u"ID_OBRA"_s, doisDonos},
                          {u"CS_TIPO_RESPONSAVEL"_s, u"1"_s},
                          {u"TP_QUALIFIC_KELM"_s, u"52"_s},
                          {u"DT_INICIO_PERIODO"_s, at(2026, 3, 11)}});
    // A work without an owner is in no row of the view.
    insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"sem vinculo"_s}, {u"ID_ALVARA"_s, u"999/2026"_s}, {u"DT_ATUALIZACAO"_s, at(2026, 3, 12)}});

    // The run's own list reads the view's tables: the same rows as the view gives for its
    // columns.
    QString colunasDaVisao;
    {
        vireo::db::Transaction t = db.startTransaction();
        nameColumn = db.prepare(t, kListaPelaVisao).columnIndex(u"NOME_OBRA"_s);
        QStringList nomes;
        // The aliases of the run's own list become the column list for the view's query, in the
        // same order, because rows are later compared position by position.
        const std::vector<vireo::db::ColumnInfo> daExportacao =
            db.prepare(t, TExportacao::SqlLinhasDaExportacao()).columns();
        for (const vireo::db::ColumnInfo &c : daExportacao)
            nomes << u"V_dados_exportacao."_s + c.alias;
        colunasDaVisao = nomes.join(u", "_s);
        const std::vector<vireo::db::ColumnInfo> daVisao = db.prepare(t, TExportacao::SqlListaObras(colunasDaVisao)).columns();
        // The loop indexes both lists, so unequal sizes have to end the test here.
        ASSERT_EQ(daVisao.size(), daExportacao.size());
        for (size_t i = 0; i < daVisao.size(); ++i) {
            EXPECT_EQ(daExportacao[i].alias, daVisao[i].alias);
            EXPECT_EQ(daExportacao[i].type, daVisao[i].type) << daVisao[i].alias.toStdString();
            EXPECT_EQ(daExportacao[i].scale, daVisao[i].scale) << daVisao[i].alias.toStdString();
        }
    }
    ASSERT_GE(nameColumn, 0);
    ASSERT_TRUE(colunasDaVisao.contains(u"V_dados_exportacao.ENDERECO_OBRA"_s));
    struct Caso
    {
        int mes, ano;
        QStringList esperadas;
    };
    // The names stand in the order of the query, which here is the order in which the works were
    // added. "dois donos" appears twice in March, once for each owner.
    const Caso casos[] = {
        {3, 2026,
         {u"primeiro instante"_s, u"ultimo dia a noite"_s, u"marco certificada em abril"_s,
          u"fevereiro certificada em marco"_s, u"ultimo salvo no mes"_s, u"atualizada e certificada"_s,
          u"dois donos"_s, u"dois donos"_s}},
        {4, 2026, {u"mes seguinte"_s, u"marco certificada em abril"_s}},
        {2, 2026, {u"mes anterior"_s, u"fevereiro certificada em marco"_s}},
        {5, 2026, {u"certificado antigo no mes"_s}},
        {6, 2026, {}},
        {1, 2026, {u"certificado antigo no mes"_s, u"ultimo salvo no mes"_s, u"certificado sem data"_s}},
        {12, 2025, {}},
    };
    for (const Caso &c : casos) {
        const std::vector<vireo::db::Row> pelaVisao = rows(kListaPelaVisao, c.mes, c.ano);
        const std::vector<vireo::db::Row> indexada = rows(TExportacao::SqlListaObras(), c.mes, c.ano);
        EXPECT_EQ(names(pelaVisao), c.esperadas) << c.mes << "/" << c.ano;
        // Whole rows are compared, so a difference in order or in any column fails even when the
        // names agree.
        EXPECT_TRUE(indexada == pelaVisao) << c.mes << "/" << c.ano << ": "
                                           << names(indexada).join(u", "_s).toStdString();
        const std::vector<vireo::db::Row> daExportacao = rows(TExportacao::SqlLinhasDaExportacao(), c.mes, c.ano);
        EXPECT_EQ(daExportacao.size(), pelaVisao.size()) << c.mes << "/" << c.ano;
        EXPECT_TRUE(daExportacao == rows(TExportacao::SqlListaObras(colunasDaVisao), c.mes, c.ano))
            << c.mes << "/" << c.ano;
    }
}
