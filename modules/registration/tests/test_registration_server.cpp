// The registration view of the program on a register kept by a Firebird server (the loopback
// server of the test scripts): the program's own account over the network, and what a user
// who may only look can change there.
#include "HostFixture.h"
#include "../view/TfrmCadastro.h"

#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/MessageRecorder.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/host/InstallationSettings.h"
#include "vireo/host/TfrmMain.h"
#include "vireo/host/UserAccounts.h"
#include "vireo/os/IniFile.h"
#include "vireo/registration/CadastroDados.h"
#include "vireo/registration/FluxoCadastro.h"
#include "vireo/test/TestDatabase.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::host;
using namespace vireo::host::test;

namespace {

// Everything of the register a write could touch, as one text.
QString estadoDoRegistro(db::Database &db)
{
    // Each value is followed by a bar and each row by a line break, so a changed value, an added
    // row and a removed row all alter the text. The last query reads the two generators with a
    // step of 0, which returns their value without advancing it. Firebird does not roll generators
    // back, so a number drawn by an abandoned attempt shows up as well.
    QString r;
    for (const QString &sql :
         {u"SELECT ID_RESPONSAVEL, NM_RESPONSAVEL, DT_ATUALIZACAO FROM RESPONSAVEL ORDER BY 1"_s,
          u"SELECT ID_OBRA, NM_OBRA, ID_ALVARA, DT_ALVARA, USUARIO, DT_ATUALIZACAO, ID_RESPONSAVEL_SOL FROM OBRA ORDER BY 1"_s,
          u"SELECT ID_OBRA, ID_RESPONSAVEL, TP_QUALIFIC_KELM FROM VINCULO ORDER BY 1"_s,
          u"SELECT SEQUENCIAL_HABITESE, ID_HABITESE, AREA, USUARIO_HABITESE FROM HABITESE ORDER BY 1"_s,
          u"SELECT GEN_ID(GEN_ALVARA, 0), GEN_ID(GEN_HABITESE, 0) FROM RDB$DATABASE"_s})
        for (const db::Row &row : db.queryAll(sql)) {
            for (const db::Value &v : row)
                r += v.toString() + u'|';
            r += u'\n';
        }
    return r;
}

// Two connections are at work: the owner's, which fills the register and reads it back, and the
// program's, opened by a login as a user with access 1. The same text of the register is compared
// before and after every attempt to write.
TEST(RegistrationOnTheServer, TheProgramLogsInAsVireoAndAConsultingUserChangesNothing)
{
    // Without a test server in the environment the test is skipped and does not count as a
    // failure.
    const auto server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
    ProgramFolder folder;
    folder.linkPackages({u"WorksReg50"_s}, QString::fromUtf8(WORKSREG_MODULE_DIR));
    // The database name is unique, so runs on the same server do not meet in one database.
    const db::ConnectionParams owner =
        vireo::test::newServerDatabaseParams(*server, vireo::test::uniqueName(u"cadastro"_s));
    db::Database dono = domain::CriaBanco(owner, u"ADMIN"_s, u"segredo"_s);
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    dono.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA, CS_SEQ_ALVARA, CS_SEQ_HABITESE) "
                          u"VALUES ('12345678000195', 'Prefeitura de Teste', 'T', 'T')"_s);
    // CS_ACESSO 1 is what makes this a consulting user: it comes back as the access level after
    // the login and as qtalQueryOnly in the view.
    dono.executeCommitted(u"INSERT INTO USUARIOS (ID_USUARIO, TX_NOME, CS_ACESSO, ID_PASS) VALUES ('MARIA', 'Maria', 1, ?)"_s,
                          {UserAccounts::storedPassword(u"maria"_s)});
    dono.executeCommitted(u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL) "
                          u"VALUES ('12345678909', '3', 'JOSÉ DA CONCEIÇÃO')"_s);
    int obra = 0;
    {
        db::Transaction t = dono.startTransaction();
        obra = t.scalar(u"INSERT INTO OBRA (NM_OBRA, ID_ALVARA, DT_ALVARA, VL_AREA_CONSTR, DT_ATUALIZACAO) "
                        u"VALUES ('RESIDÊNCIA', '7/2026', ?, 80, ?) RETURNING ID_OBRA"_s,
                        {hoje, hoje})
                   .toInt();
        t.execute(u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, CS_TIPO_RESPONSAVEL, TP_QUALIFIC_KELM) "
                  u"VALUES ('12345678909', ?, '3', '53')"_s,
                  {obra});
        t.execute(u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, CS_TIP_HABITESE, AREA) VALUES (?, '3/2026', 'P', 40)"_s,
                  {obra});
        // The work, its link and its certificate are committed together, before the first reading
        // of the register and before the program connects.
        t.commit();
    }
    const QString antes = estadoDoRegistro(dono);

    // The workstation's settings, as the server's set-up prints them.
    InstallationSettings instalacao = InstallationSettings::load(folder.path());
    // Only the password is changed in the settings loaded for this folder. It has to be on disk,
    // together with the server's name in Vireo.INI, before the main window is activated and
    // connects.
    instalacao.databasePassword = server->appPassword;
    instalacao.save(InstallationSettings::fileName(folder.path()));
    os::IniFile(folder.file(u"Vireo.INI"_s)).writeString(u"SERVER"_s, u"PATH"_s, owner.serverName);

    kvx::MessageRecorder messages;
    DialogScript script;
    script.login(u"maria"_s, u"maria"_s);
    auto main = std::make_unique<TfrmMain>();
    main->setOnTerminate([] {});
    main->FormActivate();
    ASSERT_EQ(main->accessLevel(), 1) << messages.summary().toStdString();
    EXPECT_EQ(main->session().database().params().userName, u"VIREO"_s);
    // Seen from the server: the program's account, over TCP.
    const std::vector<db::Row> sessoes = dono.queryAll(
        u"SELECT TRIM(MON$USER), TRIM(MON$REMOTE_PROTOCOL) FROM MON$ATTACHMENTS "
        u"WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"_s);
    ASSERT_EQ(sessoes.size(), 1u);
    EXPECT_EQ(sessoes[0][0].toString(), server->appUser);
    // Only the start is compared, as the server may add the IP version, such as TCPv4.
    EXPECT_TRUE(sessoes[0][1].toString().startsWith(u"TCP"_s)) << sessoes[0][1].toString().toStdString();

    main->show();
    main->action(u"actCadastro"_s)->trigger();
    QCoreApplication::processEvents();
    auto *form = main->findChild<kvx::KvxDBViewForm *>();
    ASSERT_NE(form, nullptr) << messages.summary().toStdString();
    ASSERT_STREQ(form->metaObject()->className(), "TfrmCadastro");
    // The class name was asserted just above, and the cast relies on it.
    auto *view = static_cast<TfrmCadastro *>(form);
    EXPECT_EQ(view->kvxMasterQuery->KVXAccessLevel(), kvx::qtalQueryOnly);
    registration::CadastroDados &d = *view->dados();
    ASSERT_TRUE(view->kvxMasterQuery->locate(u"ID_OBRA"_s, obra));
    EXPECT_EQ(d.queObra->fieldByName(u"NM_OBRA"_s)->asString(), u"RESIDÊNCIA"_s) << "the work is read";

    // The commands that write are off, and their keys do nothing.
    view->actlMainUpdate();
    for (const QString &a : {u"actNovaObra"_s, u"actApagaObra"_s})
        EXPECT_FALSE(view->actlMain->action(a)->isEnabled()) << a.toStdString();
    // The keys go straight to the list's view, since a shortcut could reach a command by another
    // way than its action.
    QTest::keyClick(view->kvxDBGrid->view(), Qt::Key_Insert);
    QTest::keyClick(view->kvxDBGrid->view(), Qt::Key_Delete);
    EXPECT_FALSE(view->kvxMasterQuery->QBEMode());
    // Looking at a work stays possible for this user, so the form page opens and its writing
    // commands are checked there too.
    view->actlMain->action(u"actDadosObra"_s)->trigger();
    view->actlMainUpdate();
    for (const QString &a : {u"actNovoRegistro"_s, u"actApagaRegistro"_s, u"actSalvaRegistro"_s,
                             u"actAtribuiAlvara"_s, u"actLimpaAlvara"_s})
        EXPECT_FALSE(view->actlMain->action(a)->isEnabled()) << a.toStdString();

    // The workflow and the data sets themselves, as any caller would reach them: each write is
    // refused ("Sim" to every question, so no question stands in the way).
    for (int i = 0; i < 8; ++i)
        messages.answerNext(kvx::mrYes);
    // From here the workflow and the data sets are called directly, past the actions, so disabled
    // commands cannot be what stops a write.
    registration::FluxoCadastro &f = *view->fluxo();
    // Each attempt has a label that names it in a failure. The certificate attempt through the
    // workflow inserts only if antesDeInserirHabitese allows it.
    const std::vector<std::pair<const char *, std::function<void()>>> tentativas{
        {"edit the work", [&] { d.queObra->edit(); }},
        {"edit the owner", [&] { d.queResponsavel->edit(); }},
        {"edit the link", [&] { d.queVinculo->edit(); }},
        {"a new certificate", [&] { d.queHabitese->insert(); }},
        {"delete the certificate", [&] { d.queHabitese->deleteRecord(); }},
        {"a new work", [&] { f.novaObra(); }},
        {"propose a permit", [&] { f.atribuiAlvara(); }},
        {"clear the permit", [&] { f.limpaAlvara(); }},
        {"empty the builder", [&] { f.limpaConstrutor(); }},
        {"save", [&] { f.salva(); }},
        {"a certificate through the workflow", [&] { f.antesDeInserirHabitese() && (d.queHabitese->insert(), true); }},
        {"delete from the form", [&] { EXPECT_FALSE(f.apagaDoFormulario()); }},
        {"delete from the list", [&] { EXPECT_FALSE(f.apagaDaLista()); }},
    };
    for (const auto &[oQue, tentativa] : tentativas) {
        kvx::RunGuarded(tentativa);
        EXPECT_FALSE(f.emEdicao()) << oQue;
        EXPECT_FALSE(d.queHabitese->isEditing()) << oQue;
        // Read over the owner's connection, this sees what was committed, while the two checks
        // above catch an edit that was merely begun. The text from before is never renewed, so a
        // change by one attempt also fails the ones after it.
        EXPECT_EQ(estadoDoRegistro(dono), antes) << oQue;
    }
    EXPECT_EQ(d.queObra->state(), db::DataSetState::Browse);

    view->actClose->trigger();
    // The window goes first, and its connection with it: Firebird does not drop a database that
    // others are still attached to.
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dono.drop();
}

} // namespace
