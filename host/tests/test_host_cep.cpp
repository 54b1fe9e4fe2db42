// The postal-code lookup and the postal table's update as the host runs them: the real
// CepTables50 package (and WorksReg50 for the hand-over) loaded from the program folder,
// offscreen, with the message seam.
#include "HostFixture.h"

#include "kvx/KvxDBViewForm.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxViewForm.h"
#include "kvx/MessageRecorder.h"
#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/host/TImportaCep.h"
#include "vireo/host/TStatusBar.h"
#include "vireo/host/TfrmMain.h"
#include "vireo/ui/ActionList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::host;
using namespace vireo::host::test;

namespace {

// Gives each test a database of its own and a main window already logged in with level 3. The
// recorder collects the messages and hands out the queued answers, so no message waits for a user.
class HostCep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        databasePath = folder.createDatabase();
        configureCityHall(databasePath);
        withDatabase(databasePath, [](db::Database &db) {
            // A known date, so that a test can tell an untouched status bar from one an update has
            // changed.
            db.executeCommitted(u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES ('DT_ATU_CEP', '01/02/2024')"_s);
        });
        ASSERT_TRUE(QFile::link(QString::fromUtf8(CEP_PLUGIN_FILE), folder.file(u"CepTables50.so"_s)));
        {
            // The script has to exist before FormActivate, which opens the login window and
            // returns after it closes. The block ends the script once the login is over.
            DialogScript script;
            script.login(u"admin"_s, u"segredo"_s);
            main = std::make_unique<TfrmMain>();
            main->setOnTerminate([] {});
            main->FormActivate();
            ASSERT_EQ(script.unexpected(), 0);
        }
        ASSERT_EQ(main->accessLevel(), 3) << messages.summary().toStdString();
    }
    void TearDown() override
    {
        // The hook is global and would otherwise reach into the next test.
        domain::VireoLib::setOpenFileHook({});
        // Views hold their data sets' transactions: closed before the connection goes.
        if (main)
            main->CloseAllViews();
        // No event loop runs here, so objects waiting in deleteLater() are freed by hand: first
        // the closed views, then, after the reset, whatever the window's own destruction queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Takes the connection the host opened, so it can be called just while the main window holds
    // one.
    static db::Database banco() { return *db::Session::firstOpen(); }
    int ceps() { return banco().scalar(u"SELECT COUNT(*) FROM TAB_CEP"_s).toInt(); }
    // The file is closed when the function returns, so the import finds the whole content. A
    // second call overwrites the same file.
    QString arquivo(const QByteArray &conteudo)
    {
        const QString caminho = folder.file(u"cep.txt"_s);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    // The path is captured by value because the hook outlives this call; it stays in place until
    // TearDown.
    void escolhe(const QString &caminho)
    {
        domain::VireoLib::setOpenFileHook([caminho](const domain::VireoLib::OpenFileRequest &) {
            return std::optional<QString>(caminho);
        });
    }

    // Declared first and so destroyed last: the folder must outlast the window and the recorder.
    ProgramFolder folder;
    kvx::MessageRecorder messages;
    std::unique_ptr<TfrmMain> main;
    QString databasePath;
};

} // namespace

TEST_F(HostCep, TheLookupOpensInItsPageAndCarriesTheChosenCode)
{
    // The lowest code of the sample is read from the table, so the test does not depend on a
    // literal.
    const QString codigo = banco().scalar(u"SELECT FIRST 1 NU_CEP FROM TAB_CEP ORDER BY NU_CEP"_s).toString();
    main->action(u"actTabCep"_s)->trigger();
    // The host has two pages of its own after the login, which makes the lookup the third, at
    // index 2.
    ASSERT_EQ(main->PageControl->count(), 3) << messages.summary().toStdString();
    EXPECT_EQ(main->PageControl->tabText(2), u"Consultas de CEP"_s);
    auto *view = main->PageControl->widget(2)->findChild<kvx::KvxViewForm *>(u"frmTabCEP"_s);
    ASSERT_TRUE(view);
    auto *cep = view->findChild<QLineEdit *>(u"edtCep"_s);
    cep->setText(codigo);
    // The actions' state is refreshed by hand before the click, because clicking a disabled button
    // does nothing.
    view->findChild<ui::ActionList *>(u"actlMain"_s)->update();
    view->findChild<QPushButton *>(u"btnPesquisar"_s)->click();
    QAction *carry = view->findChild<QAction *>(u"actTransporta"_s);
    // Refreshed again: whether a code can be carried depends on the search just made.
    view->findChild<ui::ActionList *>(u"actlMain"_s)->update();
    ASSERT_TRUE(carry->isEnabled());
    carry->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), codigo);
    // The view closes through a deferred deletion, so the page count is right after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->PageControl->count(), 2) << "the view closed its page";
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.summary().toStdString();
}

TEST_F(HostCep, TheUpdateLoadsAFileAndTheStatusBarFollows)
{
    // Each line has seven fields; the closing semicolon makes the last one an empty field.
    escolhe(arquivo("84010000;RUA;BALDUINO TAQUES;CENTRO;PR;41199;\n84010010;RUA;XV;CENTRO;PR;41199;\n"));
    messages.answerNext(kvx::mrYes); // load a file
    messages.answerNext(kvx::mrYes); // replacing the table
    main->action(u"actImportaCEP"_s)->trigger();
    // Two questions and the final report, which needs no queued answer.
    ASSERT_EQ(messages.texts().size(), 3) << messages.summary().toStdString();
    EXPECT_TRUE(messages.texts().at(0).startsWith(TImportaCep::textoAtualizacao()));
    EXPECT_EQ(messages.texts().at(2), u"Tabela CEP atualizada: 2 CEP(s) e 0 município(s) gravados."_s);
    // The table was replaced, so the sample's rows are gone and the two lines of the file are what
    // is left.
    EXPECT_EQ(ceps(), 2);
    EXPECT_EQ(main->stbMain->panelText(2),
              u" Tabela CEP atualizada em: "_s + QDate::currentDate().toString(u"dd/MM/yyyy"_s));
}

TEST_F(HostCep, ABadLineIsShownAndDecliningKeepsTheTable)
{
    const int antes = ceps();
    // The second line lacks the closing semicolon and so has 6 fields instead of 7.
    escolhe(arquivo("84010000;RUA;A;CENTRO;PR;41199;\n84010010;RUA;B;CENTRO;PR;41199\n"));
    messages.answerNext(kvx::mrYes);
    messages.answerNext(kvx::mrNo); // merging
    messages.answerNext(kvx::mrNo); // not without the bad line
    main->action(u"actImportaCEP"_s)->trigger();
    ASSERT_EQ(messages.texts().size(), 3) << messages.summary().toStdString();
    // This kind of message asks whether to go on with the good lines; the answer No leaves table
    // and date alone.
    EXPECT_EQ(messages.messages().at(2).kind, kvx::MessageKind::ErrorConfirmation);
    EXPECT_TRUE(messages.texts().at(2).contains(u"Linha 2: esperados 7 campos separados por \";\", encontrados 6"_s))
        << messages.texts().at(2).toStdString();
    EXPECT_EQ(ceps(), antes);
    EXPECT_EQ(main->stbMain->panelText(2), u" Tabela CEP atualizada em: 01/02/2024"_s);

    // Keeping the good lines.
    messages.answerNext(kvx::mrYes);
    messages.answerNext(kvx::mrNo);
    messages.answerNext(kvx::mrYes);
    main->action(u"actImportaCEP"_s)->trigger();
    // The good line adds one row because the sample does not hold 84010000; a code already there
    // would not raise the count in a merge.
    EXPECT_EQ(ceps(), antes + 1);
    // The recorder still holds the first run's texts, so the report is looked up as the last one.
    EXPECT_EQ(messages.texts().last(),
              u"Tabela CEP atualizada: 1 CEP(s) e 0 município(s) gravados.\r1 linha(s) com erro ignorada(s)."_s);
}

TEST_F(HostCep, AFileOfBadLinesOnlyShowsThemWithoutOfferingToKeepTheRest)
{
    const int antes = ceps();
    // Both lines fail, for different reasons: the first has seven fields but a code of 7 digits,
    // the second has 6 fields.
    escolhe(arquivo("8401000;RUA;A;CENTRO;PR;41199;\n84010010;RUA;B;CENTRO;PR;41199\n"));
    messages.answerNext(kvx::mrYes);
    messages.answerNext(kvx::mrNo); // merging
    main->action(u"actImportaCEP"_s)->trigger();
    ASSERT_EQ(messages.texts().size(), 3) << messages.summary().toStdString();
    // A plain error, not a question: with no good line there is nothing to keep, so two queued
    // answers are enough.
    EXPECT_EQ(messages.messages().at(2).kind, kvx::MessageKind::Error);
    EXPECT_EQ(messages.texts().at(2),
              u"Nenhuma linha do arquivo pôde ser aproveitada: nada foi gravado.\r\r"
              "Linha 1: CEP \"8401000\" não tem 8 dígitos\r"
              "Linha 2: esperados 7 campos separados por \";\", encontrados 6"_s);
    EXPECT_EQ(ceps(), antes);
}

// The whole hand-over: the registration view's "Consulta CEP" opens the lookup through the
// host, the chosen code is carried, and the owner's CEP editor takes it when entered.
TEST_F(HostCep, TheChosenCodeReachesTheRegistrationViewsCepEditor)
{
    ASSERT_TRUE(QFile::link(QString::fromUtf8(WORKSREG_PLUGIN_FILE), folder.file(u"WorksReg50.so"_s)));
    QString novo;
    int obra = 0;
    {
        // The owner starts with the lowest code and the highest is the one to be carried, so the
        // final comparison can tell the new code from the old.
        db::Database db = banco();
        const QString antigo = db.scalar(u"SELECT FIRST 1 NU_CEP FROM TAB_CEP ORDER BY NU_CEP"_s).toString();
        novo = db.scalar(u"SELECT FIRST 1 NU_CEP FROM TAB_CEP ORDER BY NU_CEP DESC"_s).toString();
        db.executeCommitted(u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL, NM_ENDERECO, "
                            u"NU_ENDERECO, NU_CEP, CS_UF) VALUES ('12345678901', '3', 'PROPRIETÁRIO', 'RUA A', '10', ?, 'PR')"_s,
                            {antigo});
        // An explicit transaction, because the insert returns the generated ID_OBRA. It is
        // committed before the link row below refers to it and before the view reads it.
        db::Transaction t = db.startTransaction();
        obra = t.scalar(u"INSERT INTO OBRA (NM_OBRA, NM_ENDERECO, NU_ENDERECO, VL_AREA_CONSTR, DT_ATUALIZACAO) "
                                  u"VALUES ('RESIDÊNCIA', 'AVENIDA BRASIL', '1500', 80, CURRENT_TIMESTAMP) RETURNING ID_OBRA"_s)
                             .toInt();
        t.commit();
        db.executeCommitted(u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, CS_TIPO_RESPONSAVEL, TP_QUALIFIC_KELM) "
                            u"VALUES ('12345678901', ?, '3', '51')"_s,
                            {obra});
    }

    // The window is shown and activated because the last part of the test depends on real focus
    // changes.
    main->show();
    main->activateWindow();
    main->action(u"actCadastro"_s)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(main->PageControl->count(), 3) << messages.summary().toStdString();
    auto *cadastro = main->PageControl->widget(2)->findChild<kvx::KvxDBViewForm *>();
    ASSERT_TRUE(cadastro);
    // Moves the view to the work inserted above before its data are opened.
    ASSERT_TRUE(cadastro->kvxMasterQuery->locate(u"ID_OBRA"_s, obra));
    cadastro->findChild<QAction *>(u"actDadosObra"_s)->trigger();
    QCoreApplication::processEvents();

    // "Consulta CEP (F5)": the host's lookup opens in its page.
    cadastro->findChild<QAction *>(u"actConsultaCep"_s)->trigger();
    QCoreApplication::processEvents();
    // The host's two pages, the registration view and now the lookup.
    ASSERT_EQ(main->PageControl->count(), 4) << messages.summary().toStdString();
    auto *lookup = main->PageControl->widget(3)->findChild<kvx::KvxViewForm *>(u"frmTabCEP"_s);
    ASSERT_TRUE(lookup);
    lookup->findChild<QLineEdit *>(u"edtCep"_s)->setText(novo);
    lookup->findChild<ui::ActionList *>(u"actlMain"_s)->update();
    lookup->findChild<QPushButton *>(u"btnPesquisar"_s)->click();
    lookup->findChild<ui::ActionList *>(u"actlMain"_s)->update();
    lookup->findChild<QAction *>(u"actTransporta"_s)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(main->PageControl->count(), 3);
    EXPECT_EQ(main->PageControl->currentIndex(), 2) << "back on the registration view";

    // The clerk clicks into the owner's CEP field.
    auto *dono = cadastro->findChild<kvx::KvxQuery *>(u"queResponsavel"_s);
    auto *editor = cadastro->findChild<QLineEdit *>(u"dedMasterCep"_s);
    ASSERT_TRUE(dono && editor);
    // setFocus() gives a widget the keyboard focus just when its window is active, and the editor
    // takes the code on entry.
    main->activateWindow();
    editor->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(dono->fieldByName(u"NU_CEP"_s)->asString(), novo);
    // Taking the code also empties the clipboard, so entering the field again does not bring the
    // same code back.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    // Drops the pending change, so that the view closes without an edited row.
    dono->cancel();
    cadastro->actClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->PageControl->count(), 2);
}

TEST_F(HostCep, DestroyingTheWindowWithViewsOpenFreesThemBeforeTheConnection)
{
    ASSERT_TRUE(QFile::link(QString::fromUtf8(WORKSREG_PLUGIN_FILE), folder.file(u"WorksReg50.so"_s)));
    main->show();
    main->action(u"actCadastro"_s)->trigger();
    main->action(u"actTabCep"_s)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(main->PageControl->count(), 4) << messages.summary().toStdString();
    auto *cadastro = main->PageControl->widget(2)->findChild<kvx::KvxDBViewForm *>();
    ASSERT_TRUE(cadastro);
    ASSERT_TRUE(cadastro->kvxMasterQuery->isActive()) << "the view holds its data sets open";

    // Static because a message handler is a plain function pointer and its lambda cannot capture.
    // It outlives the test, hence the clear().
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings << text;
    });
    // Unlike TearDown, this destroys the window without closing the views first; the destructor
    // has to do that in the right order. TearDown later finds the pointer empty.
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The earlier handler is back before the checks, so their own output is not collected.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << "the connection closes cleanly: " << warnings.join(u" | "_s).toStdString();
    EXPECT_FALSE(db::Session::firstOpen().has_value()) << "the connection is closed";
    // Nothing of the window still holds the file.
    withDatabase(databasePath, [](db::Database &db) {
        // The check runs on an attachment of its own, which CURRENT_CONNECTION leaves out; system
        // attachments are left out too. A count above 0 would mean that something of the window
        // still holds the file.
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"
                            u" AND MON$SYSTEM_FLAG = 0"_s)
                      .toInt(),
                  0);
    });
}
