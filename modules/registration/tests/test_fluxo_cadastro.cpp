/*
 * Drives the registration workflow against a real database: owner, work and link are filled in as
 * a form would do it, saved, refused, cancelled or deleted, and the tables are then counted. The
 * fixture holds the data sets, the workflow that acts on them and the lists in which its errors,
 * notices and questions are recorded. Permit and certificate numbers are proposed from generators
 * and drawn only at the save, so several tests play a second workstation that takes a number or
 * changes a row in between. The last test needs no database; it checks which commands are enabled
 * for a given state.
 */
#include "RegistrationFixture.h"

#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/VireoLib.h"
#include "vireo/registration/CadastroDados.h"
#include "vireo/registration/FluxoCadastro.h"
#include "vireo/registration/Habilitacao.h"

using namespace Qt::StringLiterals;

namespace vireo::registration::test {

namespace dom = vireo::domain::VireoLib;

namespace {

// The fixed working day: its year appears in numbers such as 41/2007, and its month is the one
// abre() filters by.
const QDate kHoje(2007, 5, 14);

// The workflow on a register file, its messages recorded.
class Fluxo : public RegistrationDatabase
{
protected:
    void SetUp() override
    {
        RegistrationDatabase::SetUp();
        f.idUsuario = u"CLERK"_s;
        f.workDate = kHoje;
        f.currentYear = 2007;
        // With both sequences on, permit and certificate numbers are proposed from their
        // generators; a test that wants the number typed switches the flag off.
        f.seqAlvara = true;
        f.seqHabitese = true;
        abre();
    }

    // Loads the list for the working month and then the details. Tests that store rows directly
    // call it again before locate(), so that the list holds the new rows.
    void abre()
    {
        d.filtraPorData(2007, 5, kHoje);
        d.refreshDetalhes();
    }

    // Builds the callbacks in the order error, notice, question. The question reads resposta when
    // it is asked, so a test can change the answer between two calls. The lambdas keep the
    // fixture's address, which is valid as long as the workflow because the workflow is a member
    // of it.
    FluxoCadastro::Mensagens recorder()
    {
        return {[this](const QString &m) { erros << m; }, [this](const QString &m) { avisos << m; },
                [this](const QString &m) {
                    perguntas << m;
                    return resposta;
                }};
    }

    void set(db::Query *q, const QString &name, const db::Value &v) { q->fieldByName(name)->setValue(v); }

    // A valid owner, work (permit date given) and link on rows being inserted.
    void preencheNova(const QString &owner = u"12345678901"_s)
    {
        f.alargaPeriodo(QDateTime(kHoje, QTime(23, 0)));
        // The permit date is filled in below but not the permit number: the caller either asks for
        // a proposal with atribuiAlvara() or types one, and without it the save is refused.
        f.novaObraPara(u"3"_s, owner);
        // An owner already stored is only read and stays in Browse, so its fields are written only
        // when its row is a new one.
        if (d.queResponsavel->state() == db::DataSetState::Insert) {
            set(d.queResponsavel, u"NM_RESPONSAVEL"_s, u"JOÃO DA SILVA"_s);
            set(d.queResponsavel, u"NU_CEP"_s, cepRua());
            set(d.queResponsavel, u"NM_ENDERECO"_s, u"DAS ACÁCIAS"_s);
            set(d.queResponsavel, u"NM_BAIRRO"_s, u"JARDIM"_s);
            set(d.queResponsavel, u"NM_CIDADE"_s, u"VILA TESTE"_s);
            set(d.queResponsavel, u"CS_UF"_s, u"SC"_s);
            set(d.queResponsavel, u"NU_ENDERECO"_s, u"12"_s);
        }
        set(d.queObra, u"NM_OBRA"_s, u"RESIDÊNCIA"_s);
        set(d.queObra, u"NU_CEP"_s, cepRua());
        set(d.queObra, u"CS_UF"_s, u"PR"_s);
        set(d.queObra, u"NM_BAIRRO"_s, u"CENTRO"_s);
        set(d.queObra, u"NM_CIDADE"_s, u"SÃO JOSÉ"_s);
        set(d.queObra, u"ID_MUNICIPIO"_s, municipioPrefeitura());
        set(d.queObra, u"NM_ENDERECO"_s, u"AVENIDA BRASIL"_s);
        set(d.queObra, u"NU_ENDERECO"_s, u"1500"_s);
        set(d.queObra, u"DT_INICIO"_s, QDateTime(kHoje, QTime(0, 0)));
        set(d.queObra, u"CS_TIP_OCUP_CONSTR"_s, u"1"_s);
        set(d.queObra, u"CS_TIP_CONSTR_CONSTR"_s, u"1"_s);
        set(d.queObra, u"VL_AREA_CONSTR"_s, 80.0);
        set(d.queObra, u"NU_UNIDADE"_s, 1);
        set(d.queObra, u"NU_PAVIMENTO"_s, 1);
        set(d.queObra, u"DT_ALVARA"_s, QDateTime(kHoje, QTime(0, 0)));
        set(d.queVinculo, u"TP_QUALIFIC_KELM"_s, u"51"_s);
    }

    // Passing false reads the generator without advancing it, so a check does not disturb the
    // sequence under test. Passing true, as some tests do for the other workstation, draws a
    // number.
    int gen(const QString &name) { return dom::PegaGenerator(name, false); }
    // Asks the tables and not the data sets, so the result shows what was really written while a
    // form may still hold pending values. A query that yields no row counts as 0.
    int count(const QString &sql, const std::vector<db::Value> &ps = {})
    {
        return db.autoRun([&](db::Transaction &t) { return t.scalar(sql, ps).toInt(); });
    }
    // Insert counts as editing too, because a new row whose save was refused is still in that
    // state.
    bool editing(db::Query *q)
    {
        return q->state() == db::DataSetState::Edit || q->state() == db::DataSetState::Insert;
    }
    int work() { return d.queObra->fieldByName(u"ID_OBRA"_s)->asInteger(); }

    CadastroDados d;
    QStringList erros, avisos, perguntas;
    bool resposta = true;
    // Declared last because it is built from d; members are destroyed in reverse order, so d and
    // the message lists outlive it.
    FluxoCadastro f{d, recorder()};
};

TEST_F(Fluxo, AProposedPermitIsDrawnOnceAndTheNewWorkIsListedWithItsOwnKey)
{
    // With the generator at 40 the proposal is 40 + 1 and the working year, 41/2007.
    dom::AlteraGenerator(u"GEN_ALVARA"_s, 40);
    preencheNova();
    f.atribuiAlvara();
    EXPECT_EQ(d.queObra->fieldByName(u"ID_ALVARA"_s)->asString(), u"41/2007"_s);
    EXPECT_EQ(gen(u"GEN_ALVARA"_s), 40); // proposed, not drawn
    // Another workstation inserts works and links meanwhile: the keys must not be predicted.
    addOwner(u"11122233396"_s);
    // This work takes a key before the form is saved, so a key guessed when the form was opened
    // would now belong to another row.
    addWork(u"11122233396"_s, kHoje);
    ASSERT_TRUE(f.salva()) << erros.join(u"|"_s).toStdString();
    EXPECT_TRUE(erros.isEmpty());
    // The save draws exactly one number, and since nobody else drew, it is the proposed 41.
    EXPECT_EQ(gen(u"GEN_ALVARA"_s), 41);
    EXPECT_FALSE(f.emEdicao());
    const int obra = work();
    ASSERT_GT(obra, 0);
    // The list must stand on the new work as well, not just the form.
    EXPECT_EQ(d.kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->asInteger(), obra);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM VINCULO WHERE ID_OBRA = ? AND ID_RESPONSAVEL = '12345678901'"_s, {obra}), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA WHERE ID_ALVARA = '41/2007' AND USUARIO = 'CLERK'"_s), 1);
    EXPECT_EQ(d.returnWorkId, QString::number(obra));

    // Saved again unchanged: nothing drawn.
    d.queObra->edit();
    // The work is put in edit directly on its data set, so the workflow is told of it before the
    // fields change and the save runs.
    f.obraEmEdicao();
    d.queObra->fieldByName(u"NM_OBRA"_s)->setValue(u"RESIDÊNCIA II"_s);
    ASSERT_TRUE(f.salva()) << erros.join(u"|"_s).toStdString();
    EXPECT_EQ(gen(u"GEN_ALVARA"_s), 41);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA WHERE NM_OBRA = 'RESIDÊNCIA II' AND ID_ALVARA = '41/2007'"_s), 1);
}

TEST_F(Fluxo, ATypedPermitDrawsTooAndAProposalTakenElsewhereGetsTheNextNumber)
{
    dom::AlteraGenerator(u"GEN_ALVARA"_s, 10);
    preencheNova();
    d.queObra->fieldByName(u"ID_ALVARA"_s)->setValue(u"A-77"_s);
    ASSERT_TRUE(f.salva()) << erros.join(u"|"_s).toStdString();
    // A typed number does not come from the sequence, yet saving it still advances the generator,
    // from 10 to 11. The next proposal is therefore 12.
    EXPECT_EQ(gen(u"GEN_ALVARA"_s), 11);

    // 12/2007 proposed here; another workstation saves 12/2007 and 13/2007 first.
    preencheNova(u"98765432100"_s);
    f.atribuiAlvara();
    ASSERT_EQ(d.queObra->fieldByName(u"ID_ALVARA"_s)->asString(), u"12/2007"_s);
    // The other workstation's draw moves the generator to 12. The save here finds 12/2007 taken,
    // draws 13, finds 13/2007 taken as well, and keeps 14, which is also where the generator ends.
    dom::PegaGenerator(u"GEN_ALVARA"_s, true);
    addWork(u"12345678901"_s, kHoje, {{u"ID_ALVARA"_s, u"12/2007"_s}});
    addWork(u"12345678901"_s, kHoje, {{u"ID_ALVARA"_s, u"13/2007"_s}}); // typed by hand there
    ASSERT_TRUE(f.salva()) << erros.join(u"|"_s).toStdString();
    EXPECT_EQ(avisos, QStringList{u"O Nº do Alvará proposto (12/2007) foi usado por outra estação; foi gravado o Nº 14/2007."_s});
    EXPECT_EQ(d.queObra->fieldByName(u"ID_ALVARA"_s)->asString(), u"14/2007"_s);
    EXPECT_EQ(gen(u"GEN_ALVARA"_s), 14);
    // Without duplicates the grouped query returns no row at all, which count() turns into 0.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA GROUP BY ID_ALVARA HAVING COUNT(*) > 1"_s), 0);

    // A typed number that another work holds is refused, the form still in edit.
    preencheNova(u"11122233396"_s);
    // A-77 was stored by the first save of this test. Unlike a proposal, a typed number is not
    // replaced by the next free one, because the clerk chose it.
    d.queObra->fieldByName(u"ID_ALVARA"_s)->setValue(u"A-77"_s);
    erros.clear();
    EXPECT_FALSE(f.salva());
    EXPECT_EQ(erros, QStringList{u"O Nº do Alvará informado já existe."_s});
    EXPECT_TRUE(editing(d.queObra));
}

// A minus sign typed into an area is refused at the save, before the work's rules.
TEST_F(Fluxo, ANegativeAreaIsRefusedAndNothingIsWritten)
{
    const struct
    {
        const char16_t *campo;
        QString mensagem;
    } casos[] = {
        {u"VL_AREA_CONSTR", u"A Área da Construção Nova não pode ser negativa."_s},
        {u"VL_AREA_EXISTENTE", u"A Área Existente não pode ser negativa."_s},
        {u"VL_AREA_DEMOL", u"A Área da Demolição não pode ser negativa."_s},
        {u"VL_AREA_ACRES", u"A Área do Acréscimo não pode ser negativa."_s},
        {u"VL_AREA_REFOR", u"A Área da Reforma não pode ser negativa."_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        preencheNova();
        // A number is typed so that a missing permit cannot add an error of its own to the list
        // compared below.
        d.queObra->fieldByName(u"ID_ALVARA"_s)->setValue(u"A-1"_s);
        // For the new construction area this replaces the 80 that preencheNova() entered; the
        // other areas were not filled in by it.
        d.queObra->fieldByName(QString::fromUtf16(c.campo))->setValue(-5.0);
        erros.clear();
        EXPECT_FALSE(f.salva());
        EXPECT_EQ(erros, QStringList{c.mensagem});
        EXPECT_TRUE(editing(d.queObra));
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 0);
        // The refused rows are still in edit, so they are discarded before the next round starts a
        // new work.
        f.cancela();
    }
}

// A work cannot end before it starts; the same day, or no end yet, is fine.
TEST_F(Fluxo, AnEndBeforeTheStartIsRefused)
{
    const struct
    {
        // Kept as a database value so that an empty one can stand for a work with no end date yet.
        db::Value fim;
        bool grava;
    } casos[] = {
        {QDateTime(kHoje.addDays(-1), QTime(0, 0)), false},
        {QDateTime(kHoje, QTime(0, 0)), true},
        {db::Value(), true},
    };
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(++n);
        preencheNova();
        // Each round needs its own number, F-1 to F-3: the rounds that are saved leave theirs in
        // the table, and a repeated one would be refused as already existing.
        d.queObra->fieldByName(u"ID_ALVARA"_s)->setValue(u"F-%1"_s.arg(n));
        d.queObra->fieldByName(u"DT_FIM"_s)->setValue(c.fim);
        erros.clear();
        EXPECT_EQ(f.salva(), c.grava) << erros.join(u"|"_s).toStdString();
        if (!c.grava) {
            EXPECT_EQ(erros, QStringList{u"A Data de Fim da Obra não pode ser anterior à Data de Início da Obra."_s});
            f.cancela();
        }
    }
    // Of the three rounds only the first, ending the day before the start, is refused, which
    // leaves two works.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 2);
}

TEST_F(Fluxo, ClearingThePermitClearsItsDateAndStopsTheSave)
{
    preencheNova();
    f.atribuiAlvara();
    // The question is answered with yes, the fixture's default, so number and date are both
    // cleared.
    EXPECT_TRUE(f.limpaAlvara());
    EXPECT_EQ(perguntas, QStringList{u"Confirma o cancelamento do Alvará?"_s});
    EXPECT_TRUE(d.queObra->fieldByName(u"DT_ALVARA"_s)->isNull());
    EXPECT_FALSE(f.salva());
    EXPECT_EQ(erros, QStringList{u"O Nº do Alvará da Obra deve ser informado."_s});
    // The rules are met one at a time: with the number back, the next save gets as far as the
    // missing date. Each refusal leaves the form in edit, so the test can go on with the same
    // rows.
    d.queObra->fieldByName(u"ID_ALVARA"_s)->setValue(u"9/2007"_s);
    EXPECT_FALSE(f.salva());
    EXPECT_EQ(erros.last(), u"A data do Alvará da Obra deve ser informada."_s);
    // This check hands its message back to the caller, and the text differs from the one the save
    // reports for the same missing date.
    EXPECT_EQ(f.verificaDataAlvara(QDateTime()), u"Data do Alvará deve ser informada."_s);
    d.queVinculo->fieldByName(u"TP_QUALIFIC_KELM"_s)->clear();
    // The date is put back so that the save reaches the rule on who carries out the work, whose
    // field was just cleared.
    d.queObra->fieldByName(u"DT_ALVARA"_s)->setValue(QDateTime(kHoje, QTime(0, 0)));
    EXPECT_FALSE(f.salva());
    EXPECT_EQ(erros.last(), u"Deve ser selecionado o Responsável pela execução da Obra."_s);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 0);
    // The owner is new as well, so a refused work must not leave an owner row behind.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RESPONSAVEL"_s), 0);
}

TEST_F(Fluxo, AFailureBetweenOwnerAndWorkLeavesNothingWrittenAndTheFormEditable)
{
    db.executeCommitted(u"CREATE EXCEPTION E_TESTE 'obra recusada'"_s);
    // The trigger rejects the insert only for this one name, so the same form can be saved later
    // just by changing the name. The failure thus comes from the database, after the workflow's
    // own rules have passed.
    db.executeCommitted(u"CREATE TRIGGER T_RECUSA FOR OBRA ACTIVE BEFORE INSERT POSITION 5 AS BEGIN "
                        u"IF (NEW.NM_OBRA = 'RECUSADA') THEN EXCEPTION E_TESTE; END"_s);
    preencheNova();
    d.queObra->fieldByName(u"NM_OBRA"_s)->setValue(u"RECUSADA"_s);
    f.atribuiAlvara();
    // A database failure leaves salva() as an exception; it is not turned into a false result as a
    // broken rule is.
    EXPECT_THROW(f.salva(), std::exception);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RESPONSAVEL"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM VINCULO"_s), 0);
    // The transaction must be closed after the failure, or the next save would start inside the
    // failed one.
    EXPECT_FALSE(db.inWork());
    // All three data sets have to stay in edit: one that had gone back to browsing would not be
    // posted by the second save, and its row would be missing.
    EXPECT_TRUE(editing(d.queResponsavel));
    EXPECT_TRUE(editing(d.queObra));
    EXPECT_TRUE(editing(d.queVinculo));

    // Put right and saved again: each row once.
    d.queObra->fieldByName(u"NM_OBRA"_s)->setValue(u"ACEITA"_s);
    ASSERT_TRUE(f.salva()) << erros.join(u"|"_s).toStdString();
    // One row in each table shows that the second attempt neither lost nor repeated anything from
    // the first.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RESPONSAVEL"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM VINCULO V JOIN OBRA O ON O.ID_OBRA = V.ID_OBRA"_s), 1);
}

TEST_F(Fluxo, AChangeOfTheLinkAlonePostsOnlyTheLinkAndKeepsTheExportMarks)
{
    addOwner(u"12345678901"_s);
    const int obra = addWork(u"12345678901"_s, kHoje,
                             {{u"ID_ALVARA"_s, u"5/2007"_s}, {u"DT_ALVARA"_s, QDateTime(kHoje, QTime(0, 0))}});
    abre();
    ASSERT_TRUE(d.kvxMasterQuery->locate(u"ID_OBRA"_s, obra));
    // An export run marks the work from another workstation while its form is open.
    db::Database outra = db::Database::attach(params);
    // The name is changed along with the mark, because a save that wrongly posted the work would
    // put the form's old name back and so be noticed.
    outra.executeCommitted(u"UPDATE OBRA SET IN_TRANSMITIDO = 'S', NM_OBRA = 'DE OUTRA' WHERE ID_OBRA = ?"_s, {obra});
    d.queVinculo->edit();
    d.queVinculo->fieldByName(u"TP_QUALIFIC_KELM"_s)->setValue(u"52"_s);
    ASSERT_TRUE(f.salva()) << erros.join(u"|"_s).toStdString();
    // Only the link was written: the other workstation's change of the work stands.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA WHERE ID_OBRA = ? AND NM_OBRA = 'DE OUTRA'"_s, {obra}), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM VINCULO WHERE ID_OBRA = ? AND TP_QUALIFIC_KELM = '52'"_s, {obra}), 1);

    // The work saved with its form's old values: the mark stays.
    outra.executeCommitted(u"UPDATE OBRA SET IN_TRANSMITIDO = 'N' WHERE ID_OBRA = ?"_s, {obra});
    d.queObra->edit();
    f.obraEmEdicao();
    outra.executeCommitted(u"UPDATE OBRA SET IN_TRANSMITIDO = 'S', DT_TRANSMISSAO = '2007-05-14' WHERE ID_OBRA = ?"_s,
                           {obra});
    // From here on the fields complete the work as the save's rules demand; addWork() stored it
    // without going through them.
    d.queObra->fieldByName(u"NM_OBRA"_s)->setValue(u"RESIDÊNCIA"_s);
    d.queObra->fieldByName(u"NU_UNIDADE"_s)->setValue(1);
    d.queObra->fieldByName(u"NU_PAVIMENTO"_s)->setValue(1);
    d.queObra->fieldByName(u"NU_CEP"_s)->setValue(cepRua());
    d.queObra->fieldByName(u"CS_UF"_s)->setValue(u"PR"_s);
    d.queObra->fieldByName(u"NM_BAIRRO"_s)->setValue(u"CENTRO"_s);
    d.queObra->fieldByName(u"NM_CIDADE"_s)->setValue(u"SÃO JOSÉ"_s);
    d.queObra->fieldByName(u"ID_MUNICIPIO"_s)->setValue(municipioPrefeitura());
    d.queObra->fieldByName(u"DT_INICIO"_s)->setValue(QDateTime(kHoje, QTime(0, 0)));
    d.queObra->fieldByName(u"CS_TIP_OCUP_CONSTR"_s)->setValue(u"1"_s);
    d.queObra->fieldByName(u"CS_TIP_CONSTR_CONSTR"_s)->setValue(u"1"_s);
    // Qualification 52: a builder is required.
    for (const auto &[campo, valor] : std::initializer_list<std::pair<QString, QString>>{
             {u"CS_TIP_RESP_SOL"_s, u"1"_s},
             {u"ID_RESPONSAVEL_SOL"_s, u"12345678000199"_s},
             {u"NM_RESPONSAVEL_SOL"_s, u"CONSTRUTORA"_s},
             {u"NU_CEP_SOL"_s, cepRua()},
             {u"NM_BAIRRO_SOL"_s, u"JARDIM"_s},
             {u"NU_ENDERECO_SOL"_s, u"7"_s}})
        d.queObra->fieldByName(campo)->setValue(valor);
    ASSERT_TRUE(f.salva()) << erros.join(u"|"_s).toStdString();
    // The new name proves that the work itself was written this time, while the mark and the
    // transmission date prove that the save left the other workstation's values alone.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA WHERE ID_OBRA = ? AND IN_TRANSMITIDO = 'S' "
                    u"AND DT_TRANSMISSAO IS NOT NULL AND NM_OBRA = 'RESIDÊNCIA'"_s,
                    {obra}),
              1);
    EXPECT_EQ(gen(u"GEN_ALVARA"_s), 0); // its number did not change
}

TEST_F(Fluxo, AnOwnerStoredWithoutListedWorksIsReadByItsNumber)
{
    // The owner has no works, so the list cannot lead to it; the workflow has to find it by its
    // number.
    addOwner(u"12345678901"_s, {{u"NM_RESPONSAVEL"_s, u"JÁ CADASTRADO"_s}});
    preencheNova();
    // Browse means that the stored row was read. Had an insert begun, preencheNova() would have
    // filled in a different name and the save would have tried to store the same owner twice.
    EXPECT_EQ(d.queResponsavel->state(), db::DataSetState::Browse);
    EXPECT_EQ(d.queResponsavel->fieldByName(u"NM_RESPONSAVEL"_s)->asString(), u"JÁ CADASTRADO"_s);
    f.atribuiAlvara();
    ASSERT_TRUE(f.salva()) << erros.join(u"|"_s).toStdString();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RESPONSAVEL"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM VINCULO WHERE ID_RESPONSAVEL = '12345678901'"_s), 1);
}

TEST_F(Fluxo, DeletesFromTheFormTakeAnOwnerLeftWithoutWorks)
{
    addOwner(u"12345678901"_s);
    addOwner(u"98765432100"_s);
    // The first owner has two works and the second only one, with a certificate, so that deleting
    // one work of each shows both outcomes.
    const int a = addWork(u"12345678901"_s, kHoje);
    addWork(u"12345678901"_s, kHoje);
    const int c = addWork(u"98765432100"_s, kHoje);
    addCertificate(c, u"1/2007"_s);
    abre();
    ASSERT_TRUE(d.kvxMasterQuery->locate(u"ID_OBRA"_s, a));
    resposta = false;
    // Answering no must leave all three works in place.
    EXPECT_FALSE(f.apagaDoFormulario());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 3);
    resposta = true;
    EXPECT_TRUE(f.apagaDoFormulario());
    EXPECT_EQ(perguntas.last(), u"Confirma a exclusão da Obra?"_s);
    // One work of this owner remains, so the owner stays.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '12345678901'"_s), 1);
    ASSERT_TRUE(d.kvxMasterQuery->locate(u"ID_OBRA"_s, c));
    EXPECT_TRUE(f.apagaDoFormulario());
    // That was the owner's last work, so the owner goes with it, and so does the certificate.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '98765432100'"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 1);
}

// The deletes write through the update statements directly, so they check the data sets'
// rights themselves: whoever calls them for a user who may only look.
TEST_F(Fluxo, NothingIsAskedOrDeletedWhileTheDataSetsRefuseChanges)
{
    addOwner(u"12345678901"_s);
    const int a = addWork(u"12345678901"_s, kHoje);
    addCertificate(a, u"1/2007"_s);
    abre();
    ASSERT_TRUE(d.kvxMasterQuery->locate(u"ID_OBRA"_s, a));
    for (db::Query *q : d.queries())
        q->setReadOnly(true);
    EXPECT_FALSE(f.apagaDaLista());
    EXPECT_FALSE(f.apagaDoFormulario());
    // The answer would have been yes, so a question asked here would have led to a deletion; the
    // refusal has to come before it.
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RESPONSAVEL"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE"_s), 1);
}

TEST_F(Fluxo, CertificatesFollowTheirRulesAndTakeDrawnNumbers)
{
    addOwner(u"12345678901"_s);
    // The area of 120 is what certificates are compared with below, and what a total certificate
    // is given.
    const int obra = addWork(u"12345678901"_s, kHoje, {{u"VL_AREA_CONSTR"_s, 120.0}});
    abre();
    ASSERT_TRUE(d.kvxMasterQuery->locate(u"ID_OBRA"_s, obra));
    d.refreshHabitese(false);
    // The generator at 6 makes the first proposal 7/2007.
    dom::AlteraGenerator(u"GEN_HABITESE"_s, 6);

    // The order matters: this check runs before the row exists, then the insert, and only then
    // habiteseInserido(), which fills the proposed number into the new row.
    ASSERT_TRUE(f.antesDeInserirHabitese());
    d.queHabitese->insert();
    f.habiteseInserido();
    EXPECT_EQ(d.queHabitese->fieldByName(u"ID_HABITESE"_s)->asString(), u"7/2007"_s);
    // The rules answer in a fixed order: type, then date, then area. Each step below supplies one
    // value and expects the next complaint.
    EXPECT_FALSE(f.salvaHabitese());
    EXPECT_EQ(erros.last(), u"Deve ser informado o Tipo do Habite-se."_s);
    d.queHabitese->fieldByName(u"CS_TIP_HABITESE"_s)->setValue(u"P"_s);
    EXPECT_FALSE(f.salvaHabitese());
    EXPECT_EQ(erros.last(), u"Data do Habite-se deve ser informada."_s);
    d.queHabitese->fieldByName(u"DT_HABITESE"_s)->setValue(QDateTime(kHoje, QTime(0, 0)));
    EXPECT_FALSE(f.salvaHabitese());
    EXPECT_EQ(erros.last(), u"Deve ser informado a Área do Habite-se."_s);
    EXPECT_FALSE(f.textoDaArea(u"12x"_s));
    EXPECT_EQ(erros.last(), u"Área do Habite-se inválida: \"12x\""_s);
    ASSERT_TRUE(f.textoDaArea(u"60,5"_s));
    ASSERT_TRUE(f.salvaHabitese()) << erros.join(u"|"_s).toStdString();
    // 60.5 against 120 brings only a notice; the certificate is saved all the same.
    EXPECT_EQ(avisos, QStringList{u"A área informada no Habite-se é diferente da área Total do Alvará."_s});
    EXPECT_EQ(gen(u"GEN_HABITESE"_s), 7);
    EXPECT_EQ(d.queHabitese->fieldByName(u"ID_HABITESE"_s)->asString(), u"7/2007"_s);
    // The key is compared with the one the workflow expected, so that the form is known to stand
    // on the row just written.
    EXPECT_EQ(d.queHabitese->fieldByName(u"SEQUENCIAL_HABITESE"_s)->asLargeInt(), f.expectedCertificateSeq);
    EXPECT_EQ(d.returnCertificateNo, u"7/2007"_s);

    // Partial after partial is fine; a total after a partial is not. The proposal taken by
    // another workstation meanwhile gives the next number.
    d.queHabitese->insert();
    f.habiteseInserido();
    // The proposal here is 8/2007. The other workstation draws 8 and stores that number, so the
    // save has to draw again and gets 9.
    dom::PegaGenerator(u"GEN_HABITESE"_s, true);
    addCertificate(obra, u"8/2007"_s);
    d.queHabitese->fieldByName(u"CS_TIP_HABITESE"_s)->setValue(u"T"_s);
    // Choosing a total certificate fills in the area of the whole work, here 120.
    f.tipoHabiteseMudou();
    EXPECT_DOUBLE_EQ(d.queHabitese->fieldByName(u"AREA"_s)->asFloat(), 120.0);
    d.queHabitese->fieldByName(u"DT_HABITESE"_s)->setValue(QDateTime(kHoje, QTime(0, 0)));
    EXPECT_FALSE(f.salvaHabitese());
    EXPECT_EQ(erros.last(), u"Já existe um Habite-se PARCIAL para esta Obra."_s);
    d.queHabitese->fieldByName(u"CS_TIP_HABITESE"_s)->setValue(u"P"_s);
    // The area is still 120 after the change back to partial and equals the work's, so the notice
    // about a differing area must not appear beside the one about the number.
    avisos.clear();
    ASSERT_TRUE(f.salvaHabitese()) << erros.join(u"|"_s).toStdString();
    EXPECT_EQ(avisos, QStringList{u"O Nº do Habite-se proposto (8/2007) foi usado por outra estação; foi gravado o Nº 9/2007."_s});
    // The three are 7/2007 and 9/2007 from this form and 8/2007 from the other workstation.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE WHERE ID_OBRA = ?"_s, {obra}), 3);

    // A typed number in use is refused before anything is drawn.
    f.seqHabitese = false;
    d.queHabitese->insert();
    f.habiteseInserido();
    // With the sequence off nothing is proposed, and the save insists on a typed number.
    EXPECT_TRUE(d.queHabitese->fieldByName(u"ID_HABITESE"_s)->isNull());
    EXPECT_FALSE(f.salvaHabitese());
    EXPECT_EQ(erros.last(), u"Deve ser informado o Nº do Habite-se."_s);
    d.queHabitese->fieldByName(u"ID_HABITESE"_s)->setValue(u"7/2007"_s);
    EXPECT_FALSE(f.salvaHabitese());
    EXPECT_EQ(erros.last(), u"O Nº do Habite-se informado já existe."_s);
    d.queHabitese->cancel();

    // With a total certificate nothing more is accepted.
    const int outra = addWork(u"12345678901"_s, kHoje);
    const int total = addCertificate(outra, u"T-1"_s);
    // The stored certificate is made a total one directly in the table, found by the key that
    // addCertificate() returned.
    db.executeCommitted(u"UPDATE HABITESE SET CS_TIP_HABITESE = 'T' WHERE SEQUENCIAL_HABITESE = ?"_s, {total});
    abre();
    ASSERT_TRUE(d.kvxMasterQuery->locate(u"ID_OBRA"_s, outra));
    d.refreshHabitese(false);
    d.queHabitese->insert();
    f.habiteseInserido();
    d.queHabitese->fieldByName(u"ID_HABITESE"_s)->setValue(u"X-2"_s);
    d.queHabitese->fieldByName(u"CS_TIP_HABITESE"_s)->setValue(u"P"_s);
    // Even a partial certificate is refused once the total exists, the reverse of the case above.
    EXPECT_FALSE(f.verificaHabitese());
    EXPECT_EQ(erros.last(), u"Já existe um Habite-se TOTAL para esta Obra."_s);
}

// The typed area is the area, or it is refused with the typed text: a thousands separator
// out of place, a sign or words never change it silently.
TEST_F(Fluxo, ATypedCertificateAreaIsTakenAsTypedOrRefused)
{
    addOwner(u"12345678901"_s);
    const int obra = addWork(u"12345678901"_s, kHoje, {{u"VL_AREA_CONSTR"_s, 120.0}});
    abre();
    ASSERT_TRUE(d.kvxMasterQuery->locate(u"ID_OBRA"_s, obra));
    d.refreshHabitese(false);
    ASSERT_TRUE(f.antesDeInserirHabitese());
    d.queHabitese->insert();
    f.habiteseInserido();
    const struct
    {
        QString texto;
        std::optional<double> area; // nullopt: refused, the area becomes 0
    } casos[] = {
        {u"60,5"_s, 60.5}, {u" 1234,56 "_s, 1234.56}, {u""_s, 0.0},  {u"12"_s, 12.0},
        {u"1.234,56"_s, 1234.56}, {u"12.5"_s, {}}, {u"1.23,4"_s, {}}, {u"-5"_s, {}}, {u"inf"_s, {}},
        {u"12x"_s, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        // Any value but 0 will do here, so that the 0 expected after a refusal must have been
        // written by the call.
        d.queHabitese->fieldByName(u"AREA"_s)->setValue(77.0);
        erros.clear();
        EXPECT_EQ(f.textoDaArea(c.texto), c.area.has_value());
        EXPECT_DOUBLE_EQ(d.queHabitese->fieldByName(u"AREA"_s)->asFloat(), c.area.value_or(0.0));
        EXPECT_EQ(erros, c.area ? QStringList() : QStringList{u"Área do Habite-se inválida: \"%1\""_s.arg(c.texto)});
    }
}

TEST_F(Fluxo, NoCertificateIsMadeForAWorkNotSaved)
{
    preencheNova();
    f.atribuiAlvara();
    d.queObra->fieldByName(u"NM_OBRA"_s)->clear(); // the save stops on the work's rules
    // A certificate belongs to a stored work, so a work still in edit is saved first; when that
    // save is refused, the insert must not go ahead.
    EXPECT_FALSE(f.antesDeInserirHabitese());
    EXPECT_EQ(erros, QStringList{u"O campo NOME da Obra deve ser preenchido."_s});
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 0);
}

TEST_F(Fluxo, ADemolitionOfTheWholeAreaClearsAdditionAndRenovation)
{
    addOwner(u"12345678901"_s);
    // The demolition equals the existing area, 100 of 100, so nothing is left to which the 20 of
    // the addition could be added.
    const int obra = addWork(u"12345678901"_s, kHoje,
                             {{u"VL_AREA_CONSTR"_s, 0.0}, {u"VL_AREA_EXISTENTE"_s, 100.0}, {u"VL_AREA_DEMOL"_s, 100.0},
                              {u"VL_AREA_ACRES"_s, 20.0}, {u"CS_TIP_OCUP_ACRES"_s, u"1"_s}});
    abre();
    ASSERT_TRUE(d.kvxMasterQuery->locate(u"ID_OBRA"_s, obra));
    EXPECT_TRUE(f.aplicaTiposEAreas(QString(), QString()));
    EXPECT_EQ(d.queObra->state(), db::DataSetState::Browse); // browsing: nothing written
    d.queObra->edit();
    EXPECT_TRUE(f.aplicaTiposEAreas(QString(), QString()));
    EXPECT_DOUBLE_EQ(d.queObra->fieldByName(u"VL_AREA_ACRES"_s)->asFloat(), 0.0);
    EXPECT_TRUE(d.queObra->fieldByName(u"CS_TIP_OCUP_ACRES"_s)->asString().isEmpty());
    // The existing 100 less the demolished 100 leaves 0, with no addition left to count.
    EXPECT_DOUBLE_EQ(f.areaTotal(), 0.0);
    d.queObra->fieldByName(u"VL_AREA_DEMOL"_s)->setValue(40.0);
    d.queObra->fieldByName(u"VL_AREA_ACRES"_s)->setValue(15.0);
    // With 40 of 100 demolished a building remains, so the addition is kept and the result is
    // false. The total becomes 100 - 40 + 15 = 75.
    EXPECT_FALSE(f.aplicaTiposEAreas(QString(), QString()));
    EXPECT_DOUBLE_EQ(d.queObra->fieldByName(u"VL_AREA_ACRES"_s)->asFloat(), 15.0);
    EXPECT_DOUBLE_EQ(f.areaTotal(), 75.0);
}


// The enabled commands are worked out from a plain snapshot of the state, so no fixture is needed.
// A snapshot does not follow later changes: after each one the rules have to be asked again
// through de().
TEST(Habilitacao, ListAndFormCommandsFollowStatesLevelsAndTheBrowser)
{
    Habilitacao::Estado lista;
    lista.linhas = 3;
    lista.alvaraDaLinha = true;
    lista.habiteseDaLinha = true;
    // Level 1 neither registers nor deletes (the Insert and Delete keys use the same rule).
    lista.acesso = 1;
    Habilitacao h = Habilitacao::de(lista);
    EXPECT_FALSE(h.novaObra);
    EXPECT_FALSE(h.apagaObra);
    // Level 1 may still open a work's data, since looking is allowed.
    EXPECT_TRUE(h.dadosObra);
    // No HTML view: no document from the list either.
    EXPECT_FALSE(h.emiteAlvaraLista);
    EXPECT_FALSE(h.emiteHabiteseLista);
    lista.acesso = 2;
    lista.browserOk = true;
    h = Habilitacao::de(lista);
    EXPECT_TRUE(h.novaObra && h.apagaObra && h.emiteAlvaraLista && h.emiteHabiteseLista);
    // While a query is being entered, the commands that change records are off even at level 2;
    // cancelling and the query controls remain.
    lista.qbe = true;
    h = Habilitacao::de(lista);
    EXPECT_FALSE(h.novaObra || h.apagaObra);
    EXPECT_TRUE(h.cancelaAlteracoes && h.controlesQbe && !h.abaObra);

    // A fresh state, with no access level set: new and delete come out enabled below, so the
    // default level permits them.
    Habilitacao::Estado form;
    form.browserOk = true;
    form.obraModificavel = true;
    form.obraVazia = false;
    form.obraTemChave = true;
    form.obraTemAlvara = true;
    form.seqAlvara = true;
    form.editorAlvaraVazio = false;
    h = Habilitacao::de(form);
    EXPECT_TRUE(h.novoRegistro && h.apagaRegistro && h.alternaFormGrid && h.emiteAlvara && h.limpaAlvara);
    // Nothing is being edited, so there is nothing to save or cancel, and a work that already has
    // a permit is not offered another.
    EXPECT_FALSE(h.salvaRegistro || h.cancelaAlteracoes || h.atribuiAlvara || h.emiteHabitese);
    form.vinculoEditando = true; // a link change alone is a save too
    form.obraNavegando = true;
    h = Habilitacao::de(form);
    EXPECT_TRUE(h.salvaRegistro && h.cancelaAlteracoes);
    // With a change pending, the form can neither switch to the grid nor issue the permit until it
    // is saved or cancelled.
    EXPECT_FALSE(h.alternaFormGrid || h.emiteAlvara);
    form.qualificacao51 = true;
    // Qualification 51 needs no builder, so the builder's tab is closed.
    EXPECT_FALSE(Habilitacao::de(form).abaConstrutor);
}

} // namespace

} // namespace vireo::registration::test
