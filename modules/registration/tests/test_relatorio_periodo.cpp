/*
 * Checks the period report's query and its totals against a small set of documents dated around
 * March 2026. The listing tests open the query as a dataset and compare its rows, while the totals
 * tests call resume() and compare its figures with SQL written here separately. Kinds are coded A
 * for permits, HP for partial and HT for total certificates. The dates de() and ate() bound the
 * period, both days included.
 */
#include "RelatorioPeriodoFixture.h"

#include "vireo/db/DataSetError.h"
#include "vireo/db/Query.h"
#include "vireo/registration/RelatorioPeriodo.h"

using namespace Qt::StringLiterals;
using vireo::registration::RelatorioPeriodo;

namespace vireo::registration::test {
namespace {

class RelatorioPeriodoTest : public RelatorioPeriodoDatabase
{
};

TEST_F(RelatorioPeriodoTest, OneRowPerDocumentOfThePeriodByKindDateAndNumber)
{
    db::Query q;
    q.setDatabase(db);
    q.setSql(RelatorioPeriodo::sql());
    RelatorioPeriodo::preparaParametros(q, de(), ate());
    q.open();
    QStringList rows;
    // Each row becomes one text joined by bars, so a single comparison covers content, order and
    // row count. QString::number writes the area with a point whatever the locale.
    for (q.first(); !q.eof(); q.next())
        rows << QStringList{q.fieldByName(u"TP_DOCUMENTO"_s)->asString(), q.fieldByName(u"NU_DOCUMENTO"_s)->asString(),
                            q.fieldByName(u"NM_OBRA"_s)->asString(), q.fieldByName(u"NM_RESPONSAVEL"_s)->asString(),
                            q.fieldByName(u"TX_ENDERECO_OBRA"_s)->asString(),
                            QString::number(q.fieldByName(u"VL_AREA"_s)->asFloat())}
                    .join(u'|');
    // Permit 14/2026 stands before 13/2026 because the date is compared before the number.
    EXPECT_EQ(rows, (QStringList{
                        u"A|12/2026|RESIDÊNCIA CONCEIÇÃO|JOSÉ DA CONCEIÇÃO|AVENIDA BRASIL 1500 CASA 2|120.5"_s,
                        u"A|14/2026|PRÉDIO COMERCIAL|CONSTRUTORA ÁGUA VERDE LTDA|AVENIDA BRASIL 1500|150"_s,
                        u"A|13/2026|AMPLIAÇÃO DA LOJA|CONSTRUTORA ÁGUA VERDE LTDA|AVENIDA BRASIL|250"_s,
                        u"HP|7/2026|RESIDÊNCIA CONCEIÇÃO|JOSÉ DA CONCEIÇÃO|AVENIDA BRASIL 1500 CASA 2|60.25"_s,
                        u"HT|8/2026|RESIDÊNCIA CONCEIÇÃO|JOSÉ DA CONCEIÇÃO|AVENIDA BRASIL 1500 CASA 2|120.5"_s,
                    }));
}

// The totals against counts and sums the database makes on its own tables.
TEST_F(RelatorioPeriodoTest, TotalsAgreeWithTheDatabasesOwnSums)
{
    // The upper bound is midnight of the day after ate() and is excluded, so for March it is 1
    // April at 00:00 and a document issued at 17:45 on the 31st still counts.
    const std::vector<QVariant> bounds{QDateTime(de(), QTime(0, 0)), QDateTime(ate().addDays(1), QTime(0, 0))};
    const auto scalar = [&](const QString &sql) { return db.scalar(sql, bounds).toDouble(); };
    // The report's own conditions, written out again: a number that is not blank and a work whose
    // DT_ATUALIZACAO is set.
    const QString permits = u" FROM OBRA WHERE DT_ALVARA >= ? AND DT_ALVARA < ? AND TRIM(ID_ALVARA) <> '' "
                            "AND DT_ATUALIZACAO IS NOT NULL"_s;
    const QString certificates = u" FROM HABITESE H JOIN OBRA O ON O.ID_OBRA = H.ID_OBRA WHERE H.DT_HABITESE >= ? "
                                 "AND H.DT_HABITESE < ? AND O.DT_ATUALIZACAO IS NOT NULL AND H.CS_TIP_HABITESE = "_s;

    const RelatorioPeriodo::Resumo r = RelatorioPeriodo::resume(db, de(), ate());
    // Each kind carries its queries and also fixed figures, so that a condition wrong in both the
    // report and these queries still shows. A permit's area is existing plus built plus added
    // minus demolished, and each sum has its own COALESCE because one null term would make the
    // whole expression null.
    const struct
    {
        const char16_t *tipo;
        QString count, area;
        int expectedCount;
        double expectedArea;
    } kinds[] = {
        {u"A", u"SELECT COUNT(*)"_s + permits,
         u"SELECT COALESCE(SUM(VL_AREA_EXISTENTE), 0) + COALESCE(SUM(VL_AREA_CONSTR), 0) + "
         "COALESCE(SUM(VL_AREA_ACRES), 0) - COALESCE(SUM(VL_AREA_DEMOL), 0)"_s + permits, 3, 520.5},
        {u"HP", u"SELECT COUNT(*)"_s + certificates + u"'P'"_s, u"SELECT SUM(H.AREA)"_s + certificates + u"'P'"_s, 1,
         60.25},
        {u"HT", u"SELECT COUNT(*)"_s + certificates + u"'T'"_s, u"SELECT SUM(H.AREA)"_s + certificates + u"'T'"_s, 1,
         120.5},
    };
    int count = 0;
    double area = 0;
    for (const auto &k : kinds) {
        const QString tipo = QString::fromUtf16(k.tipo);
        SCOPED_TRACE(tipo.toStdString());
        // at() throws for a missing key, so the presence of the kind is asserted first.
        ASSERT_EQ(r.porTipo.count(tipo), 1u);
        const RelatorioPeriodo::Total &t = r.porTipo.at(tipo);
        EXPECT_EQ(t.quantidade, int(scalar(k.count)));
        EXPECT_DOUBLE_EQ(t.area, scalar(k.area));
        EXPECT_EQ(t.quantidade, k.expectedCount);
        EXPECT_DOUBLE_EQ(t.area, k.expectedArea);
        count += t.quantidade;
        area += t.area;
    }
    // A fourth kind would enter the grand total without being added by the loop. With three kinds
    // the sums are 3 + 1 + 1 = 5 documents and 520.5 + 60.25 + 120.5 = 701.25.
    EXPECT_EQ(r.porTipo.size(), 3u);
    EXPECT_EQ(r.geral.quantidade, count);
    EXPECT_DOUBLE_EQ(r.geral.area, area);
}

// Numbers as wide as their columns: a permit number may take 17 characters.
TEST_F(RelatorioPeriodoTest, APermitNumberOfFullWidthIsListedWhole)
{
    const QString numero = u"PROC-2026/0001234"_s;
    ASSERT_EQ(numero.size(), 17);
    addWork(u"11144477735"_s, QDate(2026, 3, 20), {{u"ID_ALVARA"_s, numero}, {u"DT_ALVARA"_s, QDateTime(QDate(2026, 3, 3), QTime(0, 0))}});
    db::Query q;
    q.setDatabase(db);
    q.setSql(RelatorioPeriodo::sql());
    RelatorioPeriodo::preparaParametros(q, de(), ate());
    q.open();
    QStringList numeros;
    for (q.first(); !q.eof(); q.next())
        numeros << q.fieldByName(u"NU_DOCUMENTO"_s)->asString();
    // contains() compares whole list entries, so a number cut by even one character fails.
    EXPECT_TRUE(numeros.contains(numero)) << numeros.join(u' ').toStdString();
    // The three permits the fixture already has in the period, plus this one.
    EXPECT_EQ(RelatorioPeriodo::resume(db, de(), ate()).porTipo.at(u"A"_s).quantidade, 4);
}

TEST_F(RelatorioPeriodoTest, PeriodsThatCannotBeAsked)
{
    // A period of a single day is valid; a reversed one, or one with either end missing, is not.
    const struct
    {
        QDate de, ate;
        bool ok;
    } cases[] = {{de(), ate(), true}, {ate(), ate(), true}, {ate(), de(), false}, {QDate(), ate(), false},
                 {de(), QDate(), false}};
    for (const auto &c : cases) {
        // validaPeriodo answers with an empty text when the period is valid and with a message
        // when it is not.
        EXPECT_EQ(RelatorioPeriodo::validaPeriodo(c.de, c.ate).isEmpty(), c.ok);
        if (!c.ok) {
            // resume() applies the rule itself, so a caller that skips validaPeriodo gets an
            // exception and not a misleading zero.
            EXPECT_THROW(RelatorioPeriodo::resume(db, c.de, c.ate), db::DataSetError);
        }
    }
    // One day: the documents of that day, whatever their time.
    const RelatorioPeriodo::Resumo dia = RelatorioPeriodo::resume(db, ate(), ate());
    EXPECT_EQ(dia.geral.quantidade, 2); // permit 13/2026 at 17:45, certificate 8/2026 at 15:30
    // A valid period without documents is no error; it gives a count of zero.
    EXPECT_EQ(RelatorioPeriodo::resume(db, QDate(2025, 1, 1), QDate(2025, 12, 31)).geral.quantidade, 0);
}

} // namespace
} // namespace vireo::registration::test
