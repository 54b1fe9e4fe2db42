/*
 * Tests the datasets of the registration form against a database: the list filtered by period, the
 * details that follow its row, keys given by the database, and the text of area fields. Each test
 * starts from two owners, three works and three certificates. The list must be opened with
 * filtraPorData before goToWork can find a row in it, and the detail queries of the same
 * CadastroDados are then read. A second attachment shows what another workstation sees after the
 * commits.
 */
#include "RegistrationFixture.h"

#include "vireo/db/Session.h"
#include "vireo/registration/CadastroDados.h"

#include <set>

using namespace Qt::StringLiterals;

namespace vireo::registration::test {

namespace {

// Passed to the filters as today's date, so that the expected rows and period do not depend on the
// day the tests run.
const QDate kHoje(2026, 12, 22);

// Two owners; work A (10 March 2026) with three certificates, work B (5 March 2026, an owner
// of kind CPF) without any, work C (July 2025).
class Dados : public RegistrationDatabase
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since it creates the database that the owners and works
        // below are written to.
        RegistrationDatabase::SetUp();
        addOwner(u"12345678000199"_s);
        addOwner(u"12345678901"_s);
        obraA = addWork(u"12345678000199"_s, {2026, 3, 10}, {{u"NM_OBRA"_s, u"OBRA A"_s}});
        obraB = addWork(u"12345678901"_s, {2026, 3, 5}, {{u"NM_OBRA"_s, u"OBRA B"_s}});
        // Dated in 2025, work C stays out of the filters on 2026 and shows up when the year is
        // 2025 or open.
        obraC = addWork(u"12345678000199"_s, {2025, 7, 1}, {{u"NM_OBRA"_s, u"OBRA C"_s}});
        for (const QString &n : {u"1/2026"_s, u"2/2026"_s, u"3/2026"_s})
            addCertificate(obraA, n);
    }

    int rows() { return d.kvxMasterQuery->recordCount(); }
    int masterWork() { return d.kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->asInteger(); }
    QString masterCertificate() { return d.kvxMasterQuery->fieldByName(u"ID_HABITESE"_s)->asString(); }
    // An empty certificate is looked up as null, which is what the list row of a work without
    // certificates holds. A failed ASSERT here ends only this helper; the calling test is marked
    // as failed but goes on.
    void goToWork(int work, const QString &certificate = QString())
    {
        ASSERT_TRUE(d.kvxMasterQuery->locate(u"ID_OBRA;ID_HABITESE"_s,
                                             {work, certificate.isEmpty() ? db::Value() : db::Value(certificate)}));
    }

    // Built together with the fixture object, so before SetUp has registered a database; its
    // constructor therefore has to work without one.
    CadastroDados d;
    int obraA = 0, obraB = 0, obraC = 0;
};

TEST_F(Dados, ListHasARowPerWorkAndCertificateWithItsOwnKey)
{
    d.filtraPorData(2026, 3, kHoje);
    // Work A gives one row for each of its three certificates and work B one row without any: 3 +
    // 1 = 4. Work C lies outside March 2026.
    ASSERT_EQ(rows(), 4);
    // A set drops duplicates, so four keys from four rows show that no two rows share a CHAVE,
    // even those of the same work.
    std::set<int> chaves;
    for (d.kvxMasterQuery->first(); !d.kvxMasterQuery->eof(); d.kvxMasterQuery->next()) {
        chaves.insert(d.kvxMasterQuery->fieldByName(u"CHAVE"_s)->asInteger());
        if (masterWork() == obraB) {
            EXPECT_TRUE(d.kvxMasterQuery->fieldByName(u"ID_HABITESE"_s)->isNull());
            EXPECT_EQ(d.kvxMasterQuery->fieldByName(u"CNPJ_CPF"_s)->asString(), u"CPF"_s);
        } else {
            EXPECT_EQ(masterWork(), obraA);
            EXPECT_EQ(d.kvxMasterQuery->fieldByName(u"CNPJ_CPF"_s)->asString(), u"CNPJ"_s);
        }
    }
    EXPECT_EQ(chaves.size(), 4u);
    d.kvxMasterQuery->last();
    EXPECT_EQ(masterWork(), obraB); // newest first
    EXPECT_EQ(d.filterStart(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(d.filterEnd(), QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
    EXPECT_EQ(d.kvxMasterQuery->fieldByName(u"ID_ALVARA"_s)->displayLabel(), u"Nº do Alvará"_s);

    // No year and month 0 lift both limits, so work C joins the four rows. With the year 2025 and
    // month 0 work C is the one row left.
    d.filtraPorData(std::nullopt, 0, kHoje);
    EXPECT_EQ(rows(), 5);
    d.filtraPorData(2026, 2, kHoje);
    EXPECT_EQ(rows(), 0);
    d.filtraPorData(2025, 0, kHoje);
    EXPECT_EQ(rows(), 1);
}

TEST_F(Dados, FilterComesBackToTheRowItWasOn)
{
    d.filtraPorData(2026, 3, kHoje);
    // The certificate is part of the position: work A has three rows, and coming back to the work
    // alone could end on the wrong one.
    goToWork(obraA, u"2/2026"_s);
    d.filtraPorData(std::nullopt, 0, kHoje);
    EXPECT_EQ(masterWork(), obraA);
    EXPECT_EQ(masterCertificate(), u"2/2026"_s);
    goToWork(obraB);
    d.filtraPorData(2026, 3, kHoje);
    EXPECT_EQ(masterWork(), obraB);
}

TEST_F(Dados, YearListOfAnEmptyAndAFilledRegister)
{
    // After the entry for all years the list runs backwards from the year passed in to that of the
    // oldest work, here 2025.
    EXPECT_EQ(d.listaDeAnos(2026), (QStringList{u"<todos>"_s, u"2026"_s, u"2025"_s}));
    // Certificates and links go before the works they point to.
    db.executeCommitted(u"DELETE FROM HABITESE"_s);
    db.executeCommitted(u"DELETE FROM VINCULO"_s);
    db.executeCommitted(u"DELETE FROM OBRA"_s);
    const QStringList vazio = d.listaDeAnos(2026);
    EXPECT_EQ(vazio.at(1), u"2026"_s);
    // Without works there is no oldest year, and the list then still begins with the year passed
    // in but runs back to 1899.
    EXPECT_EQ(vazio.back(), u"1899"_s);
}

TEST_F(Dados, DetailsAndCertificatesFollowTheListAfterRefreshes)
{
    d.filtraPorData(2026, 3, kHoje);
    goToWork(obraA, u"1/2026"_s);
    d.refreshDetalhes();
    // Compares the detail datasets with one expected work. The goToWork calls further down are not
    // followed by refreshDetalhes, so the details have to move with the list by themselves.
    const auto expectWork = [&](int work, const QString &owner, int certificates) {
        EXPECT_EQ(d.queObra->fieldByName(u"ID_OBRA"_s)->asInteger(), work);
        EXPECT_EQ(d.queResponsavel->fieldByName(u"ID_RESPONSAVEL"_s)->asString(), owner);
        EXPECT_EQ(d.queVinculo->fieldByName(u"ID_OBRA"_s)->asInteger(), work);
        EXPECT_EQ(d.queHabitese->recordCount(), certificates);
    };
    expectWork(obraA, u"12345678000199"_s, 3);
    // The owner's works include the one outside the period.
    EXPECT_EQ(d.queObrasVinculadas->recordCount(), 2);

    goToWork(obraB);
    expectWork(obraB, u"12345678901"_s, 0);

    // After the program set the work of the certificate list, it still follows the work.
    d.refreshHabitese(false);
    EXPECT_EQ(d.queHabitese->recordCount(), 0);
    goToWork(obraA, u"3/2026"_s);
    expectWork(obraA, u"12345678000199"_s, 3);

    // A new work has no certificates yet; the list follows again afterwards.
    d.refreshHabitese(true);
    EXPECT_EQ(d.queHabitese->recordCount(), 0);
    // The list already stands on work A, so it is moved to work B and back to make the
    // certificates follow a real change of row.
    goToWork(obraB);
    goToWork(obraA, u"1/2026"_s);
    EXPECT_EQ(d.queHabitese->recordCount(), 3);

    // A re-read of the list keeps the details on its row.
    d.refreshMasterQuery();
    d.refreshDetalhes();
    EXPECT_EQ(d.queObra->fieldByName(u"ID_OBRA"_s)->asInteger(), masterWork());
}

TEST_F(Dados, RowsWrittenTakeTheirKeysFromTheDatabaseAndKeepEmptyAddressParts)
{
    // Another workstation drew keys meanwhile: a predicted key would be wrong.
    db.executeCommitted(u"SET GENERATOR SEQUENCIAL_OBRA TO 500"_s);
    // GEN_ID with 7 advances the generator by seven, so the certificate written below must get a
    // key above 7. The work generator is set to 500 in the same way and must give 501 next.
    db.scalar(u"SELECT GEN_ID(GEN_SEQ_HABITESE, 7) FROM RDB$DATABASE"_s);

    d.filtraPorData(2026, 3, kHoje);
    d.refreshDetalhes();
    db::Query &dono = *d.queResponsavel;
    dono.append();
    dono.fieldByName(u"CS_TIP_RESP"_s)->setValue(u"3"_s);
    dono.fieldByName(u"ID_RESPONSAVEL"_s)->setValue(u"98765432100"_s);
    dono.fieldByName(u"NM_RESPONSAVEL"_s)->setValue(u"MARIA"_s);
    dono.fieldByName(u"NM_ENDERECO"_s)->setValue(u"RUA SEM NÚMERO"_s);
    // An emptied address part has to be stored as '' and not as null: in SQL a null joined to a
    // text makes the whole text null, which would lose the address in the views read below.
    dono.fieldByName(u"NU_ENDERECO"_s)->setValue(QString());
    dono.post();

    db::Query &obra = *d.queObra;
    obra.append();
    obra.fieldByName(u"NM_OBRA"_s)->setValue(u"GALPÃO"_s);
    obra.fieldByName(u"NM_ENDERECO"_s)->setValue(u"ESTRADA VELHA"_s);
    obra.fieldByName(u"VL_AREA_CONSTR"_s)->setValue(120.0);
    obra.fieldByName(u"DT_ATUALIZACAO"_s)->setValue(QDateTime(kHoje, QTime(0, 0)));
    obra.post();
    // Posting leaves the rows in the datasets' caches; applying them writes to the database. Owner
    // and work are written before the link, which needs the key the work receives here.
    for (db::Query *q : {&dono, &obra}) {
        q->applyCachedUpdates();
        q->commitUpdates();
    }
    const int nova = obra.fieldByName(u"ID_OBRA"_s)->asInteger();
    EXPECT_EQ(nova, 501);

    db::Query &vinculo = *d.queVinculo;
    vinculo.append();
    vinculo.fieldByName(u"ID_RESPONSAVEL"_s)->setValue(u"98765432100"_s);
    vinculo.fieldByName(u"ID_OBRA"_s)->setValue(nova);
    vinculo.fieldByName(u"CS_TIPO_RESPONSAVEL"_s)->setValue(u"3"_s);
    vinculo.fieldByName(u"TP_QUALIFIC_KELM"_s)->setValue(u"51"_s);
    vinculo.post();
    vinculo.applyCachedUpdates();
    vinculo.commitUpdates();
    // The dataset itself must hold the key after the write, without being reopened.
    EXPECT_FALSE(vinculo.fieldByName(u"SEQ_VINC"_s)->isNull());

    db::Query &habitese = *d.queHabitese;
    habitese.append();
    habitese.fieldByName(u"ID_HABITESE"_s)->setValue(u"9/2026"_s);
    habitese.fieldByName(u"ID_OBRA"_s)->setValue(nova);
    habitese.fieldByName(u"AREA"_s)->setValue(60.0);
    habitese.post();
    habitese.applyCachedUpdates();
    habitese.commitUpdates();
    EXPECT_EQ(habitese.fieldByName(u"SEQUENCIAL_HABITESE"_s)->asInteger(),
              db.scalar(u"SELECT SEQUENCIAL_HABITESE FROM HABITESE WHERE ID_HABITESE = '9/2026'"_s).toInt());
    EXPECT_GT(habitese.fieldByName(u"SEQUENCIAL_HABITESE"_s)->asInteger(), 7);

    // Seen from a second attachment: the parts are '' and the joined addresses are whole.
    db::Database outra = db::Database::attach(params);
    // The query asks whether the column is null, so 0 means that it is not.
    EXPECT_EQ(outra.scalar(u"SELECT NU_ENDERECO IS NULL FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '98765432100'"_s).toInt(),
              0);
    // The separators stay although the parts are empty: the text ends in two spaces in the print
    // view and in "#$" twice in the export view.
    EXPECT_EQ(outra.scalar(u"SELECT ENDERECO_OBRA FROM V_DADOS_IMPRESSAO WHERE IDENTIFICACAO_OBRA = ?"_s, {nova})
                  .toString(),
              u"ESTRADA VELHA  "_s);
    EXPECT_EQ(outra.scalar(u"SELECT ENDERECO_PROPRIETARIO FROM V_DADOS_IMPRESSAO WHERE IDENTIFICACAO_OBRA = ?"_s, {nova})
                  .toString(),
              u"RUA SEM NÚMERO  "_s);
    EXPECT_EQ(outra.scalar(u"SELECT ENDERECO_OBRA FROM V_DADOS_EXPORTACAO WHERE IDENTIFICACAO_OBRA = ?"_s, {nova})
                  .toString(),
              u"ESTRADA VELHA#$#$"_s);
    EXPECT_EQ(outra.scalar(u"SELECT ENDERECO_RESPONSAVEL FROM V_DADOS_EXPORTACAO WHERE IDENTIFICACAO_OBRA = ?"_s,
                           {nova})
                  .toString(),
              u"RUA SEM NÚMERO#$#$"_s);

    // A change keeps them '' as well.
    obra.edit();
    obra.fieldByName(u"COMPL_ENDERECO"_s)->setValue(QString());
    obra.fieldByName(u"NM_OBRA"_s)->setValue(u"GALPÃO 2"_s);
    obra.post();
    obra.applyCachedUpdates();
    obra.commitUpdates();
    EXPECT_EQ(outra.scalar(u"SELECT ENDERECO_OBRA FROM V_DADOS_EXPORTACAO WHERE IDENTIFICACAO_OBRA = ?"_s, {nova})
                  .toString(),
              u"ESTRADA VELHA#$#$"_s);
    outra.detach();
}

TEST_F(Dados, AreasShowTwoDecimalsAndAnEmptiedAreaIsZero)
{
    d.filtraPorData(2026, 3, kHoje);
    goToWork(obraA, u"1/2026"_s);
    d.refreshDetalhes();
    db::Field *area = d.queObra->fieldByName(u"VL_AREA_CONSTR"_s);
    EXPECT_EQ(area->text(), u"80,00"_s);
    EXPECT_EQ(d.queHabitese->fieldByName(u"AREA"_s)->displayText(), u"50,00"_s);
    d.queObra->edit();
    // setText takes the way of typed text, unlike setValue. An empty text has to become 0.0, shown
    // as "0,00", because the field is a required one and null would not satisfy it.
    area->setText(QString());
    EXPECT_FALSE(area->isNull());
    EXPECT_DOUBLE_EQ(area->asFloat(), 0.0);
    EXPECT_EQ(area->displayText(), u"0,00"_s);
    d.queObra->cancel();
    EXPECT_TRUE(area->isRequired());
}

} // namespace

} // namespace vireo::registration::test
