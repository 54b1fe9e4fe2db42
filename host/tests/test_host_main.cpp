/*
 * Runs the host's main window in tests against a real database file or server, with its modal
 * windows and message boxes answered by prepared scripts. A fixture test prepares the program
 * folder, creates the window with start() and usually calls FormActivate, which connects, logs in
 * and fills the status panels; the test then compares panels, actions, pages and recorded
 * messages. Answers have to be queued before the call that opens a window, because that call does
 * not return until the window has been answered. Closed pages and tool windows are deleted later,
 * so settle() has to run before their absence is checked. The two server tests do without the
 * fixture and build the same pieces themselves.
 */
#include "HostFixture.h"

#include "kvx/KvxViewForm.h"
#include "vireo/db/Abort.h"
#include "kvx/MessageRecorder.h"
#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/domain/VireoLibMain.h"
#include "vireo/host/ProgramEntry.h"
#include "vireo/host/TStatusBar.h"
#include "vireo/host/TfrmCadUser.h"
#include "vireo/host/TfrmCalculadora.h"
#include "vireo/host/TfrmLogin.h"
#include "vireo/host/TfrmMain.h"
#include "vireo/host/UserAccounts.h"
#include "vireo/os/IniFile.h"
#include "vireo/ui/SingleInstance.h"
#include "vireo/domain/TfrmStatus.h"
#include "vireo/host/ConnectionWait.h"
#include "vireo/host/LoginRules.h"
#include "vireo/host/StartupRules.h"
#include "vireo/test/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWebEngineView>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::host;
using namespace vireo::host::test;

namespace {

// A main window over a program folder of its own, answered by a message recorder and a
// dialog script; terminating and the configuration dialog are recorded instead of run.
class MainWindow : public ::testing::Test
{
protected:
    // Builds the window but does not activate it: connecting and logging in wait for FormActivate,
    // which leaves the caller time to queue answers. The new window is constructed before the
    // assignment destroys an earlier one, so tests that loop reset main themselves first.
    TfrmMain &start()
    {
        main = std::make_unique<TfrmMain>();
        // Only counts the request to end. The window lives on afterwards, which lets a test look
        // at its state after the program would have ended.
        main->setOnTerminate([this] { ++terminations; });
        main->setConfigurationDialog([this](TfrmMain &) {
            ++configurations;
            // Without a function set by the test the configuration dialog counts as cancelled. The
            // function is looked up on each call, so a test may set it before or after start().
            return configuration ? configuration() : int(kvx::mrCancel);
        });
        return *main;
    }
    // A database in Data/ with a configured city hall, and a logged-in administrator.
    TfrmMain &loggedIn()
    {
        // The database, the city hall and the login answer all have to be there before
        // FormActivate, which uses them in a single call. The login is typed in lower case on
        // purpose: tests then expect ADMIN in upper case.
        databasePath = folder.createDatabase();
        configureCityHall(databasePath);
        script.login(u"admin"_s, u"segredo"_s);
        start().FormActivate();
        // EXPECT and not ASSERT, since gtest's fatal assertions can only be used in functions that
        // return void. A failed login is reported here, but the calling test goes on.
        EXPECT_EQ(main->accessLevel(), 3) << messages.summary().toStdString();
        return *main;
    }
    void TearDown() override
    {
        // The window goes while the folder, the recorder and the script still exist. No event loop
        // runs between tests, so objects it left to deleteLater are deleted by hand, or they would
        // live into the next test.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString panel(int index) const { return main->stbMain->panelText(index); }
    QString ini(const QString &section, const QString &key) const
    {
        // Reads the file in the program folder and not a value held by the window, so the tests
        // check what was really written.
        return os::IniFile(folder.file(u"Vireo.INI"_s)).readString(section, key);
    }
    // QAction::trigger does nothing on a disabled action, so the state is checked first; otherwise
    // the failure would show up later as a missing effect. The assertion leaves only this helper,
    // not the test that called it.
    void trigger(const char *action)
    {
        QAction *a = main->action(QString::fromLatin1(action));
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    QStringList pageCaptions() const
    {
        QStringList captions;
        // Tabs 0 and 1 belong to the window itself; module pages start at 2. With one module open
        // the count is 3 and the list has one caption, with none it is empty.
        for (int i = 2; i < main->PageControl->count(); ++i)
            captions << main->PageControl->tabText(i);
        return captions;
    }
    kvx::KvxViewForm *viewOfPage(int index) const
    {
        QWidget *page = main->PageControl->widget(index);
        // An index past the last tab gives a null page and so a null view, as does a page without
        // a view directly on it. Callers that dereference the result rely on the page being open.
        return page ? page->findChild<kvx::KvxViewForm *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }
    // Carries out pending deleteLater calls, which otherwise wait for an event loop. Until then a
    // closed page can still be counted and found.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ProgramFolder folder;
    kvx::MessageRecorder messages;
    DialogScript script;
    // Declared after the folder, the recorder and the script, so that it is destroyed before them
    // even without TearDown.
    std::unique_ptr<TfrmMain> main;
    QString databasePath;
    int terminations = 0;
    int configurations = 0;
    // The result the configuration dialog gives, together with anything the test wants done while
    // it is open. Empty means cancel.
    std::function<int()> configuration;
};

// Runs a function each time an object gets an event of one type.
class EventWatch : public QObject
{
public:
    // The watched object is not owned. Qt drops the filter when the watch is destroyed, so a watch
    // on the stack ends with its test, and what the function captures by reference has to outlive
    // the watch.
    EventWatch(QObject *watched, QEvent::Type type, std::function<void()> fn)
        : m_type(type), m_fn(std::move(fn))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A filter runs before the object handles the event, so the function sees the state at
        // that moment and not the one the event leads to.
        if (event->type() == m_type)
            m_fn();
        // False lets the event go on to the object; true would swallow it and change the behaviour
        // being watched.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_fn;
};

// Copies a folder's files, subfolders included.
void copyFolder(const QString &from, const QString &to)
{
    // Only files are listed, so an empty subfolder is not recreated.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The path below the source folder is kept: for the source /m, the file /m/img/a.png goes
        // to img/a.png below the target. Its folder has to be made first, as QFile::copy creates
        // none; it also fails when the target exists, which the assertion reports.
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
}

} // namespace

TEST_F(MainWindow, FirstStartFindsTheDatabaseOfTheDataFolder)
{
    // Precondition: with no path stored, the one found later can only come from the search at the
    // default place.
    ASSERT_FALSE(os::IniFile(folder.file(u"Vireo.INI"_s)).valueExists(u"SERVER"_s, u"PATH"_s));
    loggedIn();
    EXPECT_EQ(ini(u"SERVER"_s, u"PATH"_s), databasePath);
    EXPECT_EQ(panel(0), u" BD: Local"_s);
    EXPECT_EQ(panel(1), u" Usuário conectado: ADMIN"_s) << "the login is upper-cased by its field";
    EXPECT_EQ(panel(2), u" Tabela CEP atualizada em: "_s);
    EXPECT_EQ(main->loggedUser(), u"ADMIN"_s);
    EXPECT_EQ(main->windowTitle(), u"Sistema Vireo Módulo Prefeitura - VireoPref v5.0.1.7"_s);
    EXPECT_TRUE(main->isConnected());
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(configurations, 0);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    EXPECT_EQ(script.unexpected(), 0);
    // The login was the only window the script met: no password change and no other dialog came up
    // on the way.
    EXPECT_EQ(script.seen(), QStringList{u"frmLogin"_s});

    // The modules reach the user through the status bar.
    domain::TRegUser user;
    // The search starts from a child of the main window, as a module's view would, and has to find
    // its way up to it.
    ASSERT_TRUE(domain::VireoLib::PegaUsuarioLogado(main->PageControl, user));
    EXPECT_EQ(user.IdUsuario, u"ADMIN"_s);
    EXPECT_EQ(user.CsAcesso, 3);
    // These are looked up by object name at run time, so renaming one compiles without complaint
    // and shows only here.
    for (const char *name : {"stbMain", "wbrMain", "lblMain", "actTabCep", "imlMain", "QorFileVersion"})
        EXPECT_NE(domain::VireoLib::PegaComponenteDoMain(main->PageControl, QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(qobject_cast<QWebEngineView *>(main->wbrMain), nullptr);
}

// Attaching may wait on the engine's lock directory: the hourglass and the status window say
// so before the attach starts, and both go once it has ended.
TEST_F(MainWindow, TheWaitForTheDatabaseIsShown)
{
    // A snapshot taken while the window is being shown. Once FormActivate returns, the cursor and
    // the status window are back to normal and nothing is left to check.
    struct Seen
    {
        QString text;
        bool waitCursor;
        bool connected;
    };
    std::vector<Seen> seen;
    QWidget *status = domain::frmStatus();
    // Installed before loggedIn(), since the window is shown and hidden again within that call.
    EventWatch watch(status, QEvent::Show, [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        // The test on main covers a status window shown while start() is still constructing the
        // main window, when the pointer is null.
        seen.push_back({status->findChild<QLabel *>(u"lblStatus"_s)->text(),
                        cursor && cursor->shape() == Qt::WaitCursor, main && main->isConnected()});
    });
    loggedIn();
    ASSERT_FALSE(seen.empty());
    // Only the first appearance is compared; the status window may be shown again during start-up
    // with another text.
    EXPECT_EQ(seen.front().text, ConnectionWait::text());
    EXPECT_TRUE(seen.front().waitCursor);
    EXPECT_FALSE(seen.front().connected);
    EXPECT_TRUE(main->isConnected());
    // Qt keeps override cursors on a stack, so null means that each one set has also been
    // restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(status->isVisible());
}

TEST_F(MainWindow, TheCepPanelShowsTheLastUpdate)
{
    databasePath = folder.createDatabase();
    configureCityHall(databasePath);
    // Committed before the window connects, so the row is there when FormActivate fills the panel.
    // Without it the panel ends after the colon, as the first test expects.
    withDatabase(databasePath, [](db::Database &db) {
        db.executeCommitted(u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES ('DT_ATU_CEP', '01/02/2024')"_s);
    });
    script.login(u"ADMIN"_s, u"segredo"_s);
    start().FormActivate();
    EXPECT_EQ(panel(2), u" Tabela CEP atualizada em: 01/02/2024"_s);
}

TEST_F(MainWindow, WithoutADatabaseTheConfigurationIsShown)
{
    // The dialog ends with 3 and sets no path, so there is still no connection afterwards and the
    // question whether to end the program follows.
    configuration = [] { return 3; };
    // Answers are used in the order they are queued: OK for the failure message, Yes for the
    // question about ending.
    messages.answerNext(kvx::mrOk);
    messages.answerNext(kvx::mrYes);
    start().FormActivate();
    // The key has to exist although its value is empty. Reading the value alone could not tell an
    // empty entry from a missing one.
    EXPECT_TRUE(os::IniFile(folder.file(u"Vireo.INI"_s)).valueExists(u"SERVER"_s, u"PATH"_s));
    EXPECT_EQ(ini(u"SERVER"_s, u"PATH"_s), QString());
    ASSERT_EQ(messages.texts().size(), 2);
    // Nothing configured and nothing at the default place: how to make one.
    const QString defaultPath = QDir::toNativeSeparators(folder.file(u"Data/Vireo.idb"_s));
    EXPECT_EQ(messages.texts().front(),
              u"Não foi possível obter uma conexão com o Banco de dados com a configuração atual.\n\n"
              u"Nenhum banco de dados está configurado e não há um em %1.\n"
              u"Para criar um banco de dados novo, execute scripts/run.sh na pasta do projeto ou\n"
              u"vireo-cli criar-banco \"%1\" --admin ADMIN"_s.arg(defaultPath));
    EXPECT_EQ(messages.texts().back(), u"Termina o VireoPref?"_s);
    EXPECT_EQ(configurations, 1);
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(main->isConnected());
    EXPECT_EQ(panel(0), u" BD: "_s);
}

TEST_F(MainWindow, AConfigurationThatNamesTheDatabaseConnects)
{
    const QString path = folder.createDatabase(u"segredo"_s, u"Outro.idb"_s);
    // Moved to the program folder under its own name. The default place is Data/Vireo.idb, so the
    // window cannot find this database until the configuration names it.
    QFile::rename(path, folder.file(u"Outro.idb"_s));
    configureCityHall(folder.file(u"Outro.idb"_s));
    configuration = [this] {
        // The path is set while the dialog is still open, as a user would do it; the connection
        // that follows uses it and it ends up in Vireo.INI.
        main->setDatabasePath(folder.file(u"Outro.idb"_s));
        return 1;
    };
    script.login(u"ADMIN"_s, u"segredo"_s);
    start().FormActivate();
    EXPECT_EQ(main->accessLevel(), 3);
    EXPECT_EQ(ini(u"SERVER"_s, u"PATH"_s), folder.file(u"Outro.idb"_s));
    EXPECT_EQ(terminations, 0);
}

TEST_F(MainWindow, KeepingOnWithoutAConnectionLeavesOnlyTheToolsEnabled)
{
    configuration = [] { return 3; };
    messages.answerNext(kvx::mrOk);
    // The same failure as in the test above, but with No to the question about ending, so the
    // window stays without a connection. Registering and changing the password need the database
    // and are disabled; the configuration and the check digit tool do not.
    messages.answerNext(kvx::mrNo);
    start().FormActivate();
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(main->action(u"actCadastro"_s)->isEnabled());
    EXPECT_FALSE(main->action(u"actSenha"_s)->isEnabled());
    EXPECT_TRUE(main->action(u"actConfig"_s)->isEnabled());
    EXPECT_TRUE(main->action(u"actDV"_s)->isEnabled());
}

TEST_F(MainWindow, AnOldSchemaVersionEndsTheProgram)
{
    // An old version number and a missing one have to end the same way, with one message and one
    // request to end.
    for (const QString &change : {u"UPDATE VIREO_INI SET TX_DESCRICAO = '5' WHERE ID_ITEM = 'VERSAO_BANCO'"_s,
                                  u"DELETE FROM VIREO_INI WHERE ID_ITEM = 'VERSAO_BANCO'"_s}) {
        SCOPED_TRACE(change.toStdString());
        const QString path = folder.createDatabase();
        configureCityHall(path);
        withDatabase(path, [&](db::Database &db) { db.executeCommitted(change); });
        script.login(u"ADMIN"_s, u"segredo"_s);
        messages.clear();
        terminations = 0;
        start().FormActivate();
        EXPECT_EQ(messages.texts(),
                  QStringList{u"Versão incorreta do Banco de Dados.\rEntre em contato com o suporte no KELM."_s});
        EXPECT_EQ(terminations, 1);
        // The window goes before its files do, and without Vireo.INI the next round searches the
        // default place again instead of using a stored path.
        main.reset();
        QFile::remove(path);
        QFile::remove(folder.file(u"Vireo.INI"_s));
    }
}

TEST_F(MainWindow, ARefusedLoginAsksAgainAndCancellingEnds)
{
    databasePath = folder.createDatabase();
    configureCityHall(databasePath);
    // Two refusals and a cancel: each refusal gives one message and another login, and the cancel
    // asks for the end once. Nothing pending and nothing unexpected together show that exactly
    // three logins appeared.
    script.login(u"ADMIN"_s, u"errada"_s).login(u"JOSE"_s, u"x"_s).cancel();
    start().FormActivate();
    EXPECT_EQ(messages.texts(), (QStringList{u"Senha incorreta."_s, u"Usuário não cadastrado."_s}));
    EXPECT_EQ(main->accessLevel(), 0);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(script.unexpected(), 0);
}

TEST_F(MainWindow, AnEmptyPasswordIsNotSent)
{
    databasePath = folder.createDatabase();
    configureCityHall(databasePath);
    // The window stays after the message: both tries go to the same appearance.
    script.then([](QWidget *w) {
        auto *login = qobject_cast<TfrmLogin *>(w);
        QTest::keyClicks(login->edtUsuario, u"ADMIN"_s);
        login->confirm();
        // The message must not close the window. If it did, the second try would need a new entry
        // in the script, and the assertion leaves only this function, not the test.
        ASSERT_TRUE(login->isVisible());
        QTest::keyClicks(login->edtSenha, u"segredo"_s);
        login->confirm();
    });
    start().FormActivate();
    EXPECT_EQ(messages.texts(), QStringList{u"Deve ser informado uma senha."_s});
    EXPECT_EQ(main->accessLevel(), 3);
}

TEST_F(MainWindow, ActionsFollowTheLevelAndTheCityHall)
{
    struct Case
    {
        int level;
        bool configured;
    };
    for (const Case c : {Case{1, true}, Case{1, false}, Case{2, false}, Case{3, true}, Case{3, false}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.configured ? " configured" : ""));
        const QString path = folder.createDatabase();
        if (c.configured)
            configureCityHall(path);
        addUser(path, u"CONSULTA"_s, 1, UserAccounts::storedPassword(u"consulta"_s));
        addUser(path, u"CADASTRO"_s, 2, UserAccounts::storedPassword(u"cadastro"_s));
        if (c.level == 1)
            script.login(u"consulta"_s, u"consulta"_s);
        else if (c.level == 2)
            script.login(u"cadastro"_s, u"cadastro"_s);
        else
            script.login(u"ADMIN"_s, u"segredo"_s);
        configurations = 0;
        messages.clear();
        start().FormActivate();
        ASSERT_EQ(main->accessLevel(), c.level);
        // An unconfigured city hall asks for the configuration; a user who may only look at
        // it is told who can do it.
        const bool pede = !c.configured && c.level > 1;
        EXPECT_EQ(configurations, pede ? 1 : 0);
        EXPECT_EQ(messages.texts(), !c.configured && c.level == 1 ? QStringList{StartupRules::cityHallMissingText()}
                                                                   : QStringList{})
            << messages.summary().toStdString();
        // Recomputes the enabled states before they are read. The register actions depend on the
        // city hall alone, the maintenance actions on level 3 alone, and changing the password or
        // opening the postal table on neither.
        main->updateActions();
        EXPECT_EQ(main->action(u"actCadastro"_s)->isEnabled(), c.configured);
        EXPECT_EQ(main->action(u"actWorksExport"_s)->isEnabled(), c.configured);
        EXPECT_TRUE(main->action(u"actSenha"_s)->isEnabled());
        EXPECT_TRUE(main->action(u"actTabCep"_s)->isEnabled());
        for (const QString &a : {u"actCadastraUsu"_s, u"actImportaCEP"_s, u"actBackup"_s, u"actRestore"_s})
            EXPECT_EQ(main->action(a)->isEnabled(), c.level == 3) << a.toStdString();
        EXPECT_EQ(main->mnuManutencao->isEnabled(), c.level == 3);

        // The register changes under the session (a restore, another workstation): the menu
        // follows what it holds when it opens.
        db::Database registro = main->database();
        // Turns the state round, which is why the expectations below are the negation of
        // c.configured: a round that began with a city hall now has none, and the other way about.
        if (c.configured)
            registro.executeCommitted(u"DELETE FROM PREFEITURA"_s);
        else
            registro.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA) VALUES ('12345678000195')"_s);
        auto *acoes = main->findChild<QMenu *>(u"mnuAcoes"_s);
        ASSERT_TRUE(acoes);
        // Qt emits this signal just before a menu is shown. Emitting it by hand runs the same
        // update without opening a popup, which would need somebody to close it.
        emit acoes->aboutToShow();
        EXPECT_EQ(main->action(u"actCadastro"_s)->isEnabled(), !c.configured);
        EXPECT_EQ(main->action(u"actWorksExport"_s)->isEnabled(), !c.configured);
        main.reset();
        QFile::remove(path);
        QFile::remove(folder.file(u"Vireo.INI"_s));
    }
}

TEST_F(MainWindow, TheMenuInItsOrder)
{
    // No FormActivate: the menu is complete once the window has been constructed, with no database
    // or login.
    start();
    const auto entries = [](QMenu *menu) {
        // Separators become "-", so a moved or missing one fails the comparison just as a wrong
        // text does.
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << (a->isSeparator() ? u"-"_s : a->text());
        return texts;
    };
    const QList<QAction *> top = main->menuBar()->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), u"&Ações"_s);
    EXPECT_EQ(entries(top[0]->menu()), (QStringList{u"Cadastramento, Consultas e Emissão de Documentos de Obras"_s,
                                                    u"Geração de Arquivo para Exportação"_s, u"-"_s,
                                                    u"Finaliza a Aplicação"_s}));
    EXPECT_EQ(entries(top[1]->menu()),
              (QStringList{u"Cálculo de Dígito Verificador"_s, u"Calculadora"_s, u"-"_s, u"Executa VireoNet"_s, u"-"_s,
                           u"Alteração de Senha de Acesso"_s, u"Manutenção de usuários"_s, u"-"_s, u"Tabela CEP"_s,
                           u"-"_s, u"Configuração do Sistema..."_s, u"-"_s, u"Manutenção do Banco de Dados"_s}));
    EXPECT_EQ(entries(top[2]->menu()), (QStringList{u"Ajuda do VireoPref"_s, u"-"_s, u"Sobre..."_s}));
    EXPECT_EQ(main->action(u"actDV"_s)->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(main->action(u"actCalculadora"_s)->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(main->action(u"actAjuda"_s)->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(main->action(u"actTabCep"_s)->toolTip(), u"Tabela de CEP"_s);
    // The action exists but is hidden, so it can be looked up by name without being offered to the
    // user.
    EXPECT_FALSE(main->action(u"actVerificaVersao"_s)->isVisible());
}

TEST_F(MainWindow, AModuleOpensOnePagePerCaption)
{
    folder.linkPackages({u"WorksReg50"_s, u"CepTables50"_s});
    loggedIn();
    // Chosen twice in a row, and still only one page with that caption may exist.
    trigger("actCadastro");
    trigger("actCadastro");
    EXPECT_EQ(pageCaptions(), QStringList{u"Cadastramento de Obras"_s}) << messages.summary().toStdString();
    EXPECT_EQ(main->PageControl->currentIndex(), 2);
    kvx::KvxViewForm *view = viewOfPage(2);
    ASSERT_NE(view, nullptr);
    // The view's own level is 1 although the administrator's login has level 3, so the two values
    // must not be taken for one another.
    EXPECT_EQ(view->AccessLevel(), 1);
    EXPECT_EQ(view->windowTitle(), u"Cadastramento de Obras"_s);
    EXPECT_TRUE(main->PageControl->tabBar()->isTabVisible(2));
    EXPECT_FALSE(main->PageControl->tabBar()->isTabVisible(0));

    trigger("actTabCep");
    EXPECT_EQ(pageCaptions(), (QStringList{u"Cadastramento de Obras"_s, u"Consultas de CEP"_s}));
    // Leaves the module's page first; otherwise the index would be 2 already and the second choice
    // would prove nothing.
    main->PageControl->setCurrentIndex(1);
    trigger("actCadastro");
    EXPECT_EQ(main->PageControl->currentIndex(), 2) << "the second choice only activates the page";
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
}

TEST_F(MainWindow, ClosingPagesShowsTheLastPageOrThePicture)
{
    folder.linkPackages({u"WorksReg50"_s, u"CepTables50"_s});
    loggedIn();
    trigger("actCadastro");
    trigger("actTabCep");
    main->PageControl->setCurrentIndex(2);
    // CloseView leaves by throwing db::Abort, so whatever follows the call in the caller is
    // skipped. The page itself goes only with settle().
    EXPECT_THROW(viewOfPage(2)->CloseView(), db::Abort);
    settle();
    EXPECT_EQ(pageCaptions(), QStringList{u"Consultas de CEP"_s});
    EXPECT_EQ(main->PageControl->currentIndex(), 2);

    // The remaining page has moved up from 3 to 2. The view is looked up afresh, because the
    // earlier one has been deleted.
    EXPECT_THROW(viewOfPage(2)->CloseView(), db::Abort);
    settle();
    EXPECT_TRUE(pageCaptions().isEmpty());
    EXPECT_EQ(main->PageControl->currentIndex(), 0);
    for (const rPack &r : main->packages().records())
        EXPECT_EQ(r.Handle, nullptr) << "the pages' records are cleared";
}

TEST_F(MainWindow, ModulesThatCannotBeUsedAreReported)
{
    // Two different failures: CepTables50 is not in the folder and cannot be loaded, while
    // WorksExport loads but lacks the expected class. Neither may leave a page behind.
    folder.linkPackages({u"WorksExport"_s});
    loggedIn();
    trigger("actTabCep");
    trigger("actWorksExport");
    EXPECT_EQ(messages.texts(), (QStringList{u"Não pode carregar o módulo CepTables50.bpl."_s,
                                             u"Classe TWorksExportIntf não encontrada no módulo WorksExport.bpl."_s}));
    EXPECT_TRUE(pageCaptions().isEmpty());
    EXPECT_EQ(main->PageControl->currentIndex(), 0);
    // The package stays loaded and recorded.
    ASSERT_FALSE(main->packages().records().empty());
    EXPECT_EQ(main->packages().records().back().FileName, u"WorksExport.bpl"_s);
    EXPECT_NE(main->packages().records().back().Handle, nullptr);
}

TEST_F(MainWindow, BackupAndRestoreFirstCloseEveryPage)
{
    folder.linkPackages({u"WorksReg50"_s, u"CepTables50"_s, u"Backup"_s});
    loggedIn();
    trigger("actCadastro");
    trigger("actTabCep");
    trigger("actBackup");
    settle();
    EXPECT_EQ(pageCaptions(), QStringList{u"Cópia da Base de Dados"_s});
    // Backup and restore come from the same package, and viewIndex tells them apart: 1 for the
    // backup, 2 for the restore. Index 2 of the tab control is in both cases the only module page
    // left.
    EXPECT_EQ(viewOfPage(2)->property("viewIndex").toInt(), 1);
    trigger("actRestore");
    settle();
    EXPECT_EQ(pageCaptions(), QStringList{u"Restauração da Base de Dados"_s});
    EXPECT_EQ(viewOfPage(2)->property("viewIndex").toInt(), 2);
}

TEST_F(MainWindow, AViewThatRefusesToCloseStays)
{
    folder.linkPackages({u"WorksReg50"_s, u"CepTables50"_s});
    loggedIn();
    trigger("actCadastro");
    trigger("actTabCep");
    // The first of the two pages refuses. That the second one still closes shows that
    // CloseAllViews goes on after a refusal instead of stopping there.
    viewOfPage(2)->setProperty("refuseClose", true);
    main->CloseAllViews();
    settle();
    EXPECT_EQ(pageCaptions(), QStringList{u"Cadastramento de Obras"_s});
}

TEST_F(MainWindow, ClosingTheWindowLogsOff)
{
    folder.linkPackages({u"WorksReg50"_s, u"CepTables50"_s});
    loggedIn();
    addUser(databasePath, u"MARIA"_s, 1, UserAccounts::storedPassword(u"maria"_s));
    trigger("actCadastro");
    trigger("actTabCep");
    trigger("actCadastraUsu");
    // Searches the visible top-level windows by name. A pointer kept from before the log-off could
    // refer to a window that has since been deleted.
    const auto userWindowShown = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](QWidget *w) {
            return w->objectName() == u"frmCadUser"_s && w->isVisible();
        });
    };
    ASSERT_TRUE(userWindowShown());

    // Queued before close(), because the log-off runs the next login inside that call. close()
    // then returns false, as the close event was refused and the window goes on with the new user.
    script.login(u"MARIA"_s, u"maria"_s);
    EXPECT_FALSE(main->close()) << "the window stays";
    settle();
    EXPECT_TRUE(pageCaptions().isEmpty());
    EXPECT_FALSE(userWindowShown()) << "the administrator's user window ends with his login";
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    EXPECT_EQ(main->loggedUser(), u"MARIA"_s);
    EXPECT_EQ(main->accessLevel(), 1);
    EXPECT_EQ(panel(1), u" Usuário conectado: MARIA"_s);
    EXPECT_FALSE(main->action(u"actCadastraUsu"_s)->isEnabled());

    // actFim does the same; cancelling the login ends the program.
    script.cancel();
    trigger("actFim");
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(script.unexpected(), 0);
}

// The initial password every new user gets is good for the first login only: the user
// chooses his own before going on, and closing the password window goes back to the login.
TEST_F(MainWindow, TheInitialPasswordIsReplacedAtTheFirstLogin)
{
    databasePath = folder.createDatabase();
    configureCityHall(databasePath);
    const QString inicial = QString::fromLatin1(ProgramFolder::InitialPassword);
    addUser(databasePath, u"DORA"_s, 1, UserAccounts::storedPassword(inicial));
    // Queues the answer for one password window: an empty word closes it, any other is typed twice
    // as the new password. The values are captured by copy, because the script runs the function
    // long after troca has returned.
    const auto troca = [this, inicial](const QString &nova) {
        script.then([inicial, nova](QWidget *w) {
            ASSERT_EQ(w->objectName(), u"frmUserChangePassword"_s);
            if (nova.isEmpty()) {
                qobject_cast<QDialog *>(w)->reject();
                return;
            }
            QTest::keyClicks(w->findChild<QLineEdit *>(u"edtSenhaAtual"_s), inicial);
            QTest::keyClicks(w->findChild<QLineEdit *>(u"edtNovaSenha"_s), nova);
            QTest::keyClicks(w->findChild<QLineEdit *>(u"edtRedigite"_s), nova);
            // The script hands over a plain QWidget, so the slot is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(w, "confirm");
        });
    };
    script.login(u"dora"_s, inicial);
    troca(inicial); // the same word again is asked again
    troca(QString());
    script.login(u"dora"_s, inicial);
    troca(u"minha"_s);
    start().FormActivate();

    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_EQ(terminations, 0);
    ASSERT_EQ(main->accessLevel(), 1) << messages.summary().toStdString();
    EXPECT_EQ(main->loggedUser(), u"DORA"_s);
    const QString pede = LoginRules::initialPasswordText();
    // First login: the request, a change to the same word that succeeds, and the request again,
    // since the word is still the initial one. The window is then closed and the second login
    // brings the third request and the final change, which makes five messages.
    EXPECT_EQ(messages.texts(), (QStringList{pede, u"Senha alterada com sucesso."_s, pede, pede,
                                             u"Senha alterada com sucesso."_s}));
    withDatabase(databasePath, [&](db::Database &db) {
        // CheckLogin gives the user's level, here 1, or 0 when the password is refused, so the
        // stored password is checked apart from the window.
        EXPECT_EQ(UserAccounts(db).CheckLogin(u"DORA"_s, u"minha"_s), 1);
        EXPECT_EQ(UserAccounts(db).CheckLogin(u"DORA"_s, inicial), 0);
    });

    // With his own password nothing more is asked.
    messages.clear();
    script.login(u"dora"_s, u"minha"_s);
    trigger("actFim");
    EXPECT_EQ(main->accessLevel(), 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    EXPECT_EQ(script.unexpected(), 0);
}

TEST_F(MainWindow, PasswordChangeAndLoginWithTheNewPasswordOnly)
{
    loggedIn();
    const auto change = [this](const QString &current, const QString &newPassword) {
        script.then([current, newPassword](QWidget *w) {
            ASSERT_EQ(w->objectName(), u"frmUserChangePassword"_s);
            w->findChild<QLineEdit *>(u"edtSenhaAtual"_s)->setText(current);
            QTest::keyClicks(w->findChild<QLineEdit *>(u"edtNovaSenha"_s), newPassword);
            QTest::keyClicks(w->findChild<QLineEdit *>(u"edtRedigite"_s), newPassword);
            QMetaObject::invokeMethod(w, "confirm");
            // A refused change leaves the window open. It has to be closed here, or the action
            // that opened it would never return.
            if (w->isVisible())
                qobject_cast<QDialog *>(w)->reject();
        });
        trigger("actSenha");
    };
    change(u"errada"_s, u"nova"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"As senha digitada não é válida."_s});
    messages.clear();
    // Upper case is accepted for a password stored as segredo, and the login below types nova for
    // the new one: case makes no difference between these windows.
    change(u"SEGREDO"_s, u"NOVA"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"Senha alterada com sucesso."_s});
    messages.clear();

    // A second change in the same login still asks for the password typed at login.
    change(u"nova"_s, u"outra"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"As senha digitada não é válida."_s});
    messages.clear();

    // The old password is refused and the new one accepted, both in the login that close() brings
    // up.
    script.login(u"ADMIN"_s, u"segredo"_s).login(u"ADMIN"_s, u"nova"_s);
    main->close();
    EXPECT_EQ(messages.texts(), (QStringList{u"Senha incorreta."_s}));
    EXPECT_EQ(main->accessLevel(), 3);
    EXPECT_EQ(terminations, 0);
}

TEST_F(MainWindow, SmallActions)
{
    loggedIn();
    // The postal table's update points to the outside program and offers the import, here
    // declined (the import itself: test_host_cep).
    messages.answerNext(kvx::mrNo);
    trigger("actImportaCEP");
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().at(0).startsWith(
        u"Para a atualização da Tabela CEP, é necessário obter o programa específico para esta "
        "finalidade, através do endereço indicado no Manual do Usuário.\r\r"_s));
    EXPECT_EQ(messages.messages().at(0).kind, kvx::MessageKind::Confirmation);
}

TEST_F(MainWindow, ToolWindowsAreOwnedAndComeForwardWhenChosenAgain)
{
    start();
    main->winId(); // a native window, so that the tool windows have one to stay above
    for (const char *name : {"actDV", "actCalculadora"}) {
        SCOPED_TRACE(name);
        trigger(name);
        const QString caption = QString::fromLatin1(name) == u"actDV"_s ? u"DV"_s : u"CALC"_s;
        // A QPointer becomes null when the window is deleted, so the check after the second choice
        // also notices a window that was replaced.
        QPointer<QWidget> tool = main->toolWindow(caption);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->parentWidget(), main.get()) << "owned by the main window";
        EXPECT_TRUE(tool->isWindow());
        ASSERT_NE(tool->windowHandle(), nullptr);
        EXPECT_EQ(tool->windowHandle()->transientParent(), main->windowHandle()) << "kept above it";
        // Activation comes from the window system after the show call has returned, so it is
        // waited for instead of read at once.
        EXPECT_TRUE(QTest::qWaitForWindowActive(tool)) << "it takes the keyboard when shown";
        trigger(name);
        settle();
        EXPECT_EQ(main->toolWindow(caption), tool.data()) << "the open one, not a second copy";
        EXPECT_TRUE(tool && tool->isVisible());
    }
    auto *calculator = qobject_cast<TfrmCalculadora *>(main->toolWindow(u"CALC"_s));
    ASSERT_NE(calculator, nullptr);
    // The digits are pressed one after the other, 4 and then 2, which makes 42. The value is read
    // again after the calculator has been deleted, so it must have been handed to the main window
    // by then.
    calculator->press(u"4"_s);
    calculator->press(u"2"_s);
    main->toolWindow(u"DV"_s)->close();
    calculator->close();
    settle();
    EXPECT_EQ(main->toolWindow(u"DV"_s), nullptr);
    EXPECT_EQ(main->toolWindow(u"CALC"_s), nullptr);
    EXPECT_EQ(main->calculatorValue(), 42) << "the main window keeps the calculator's value";
}

TEST_F(MainWindow, TheUserWindowIsOwnedAndOpensOnce)
{
    loggedIn();
    trigger("actCadastraUsu");
    trigger("actCadastraUsu");
    // Found as children because the main window is their parent. A second choice that opened
    // another window would give two here.
    const auto windows = main->findChildren<TfrmCadUser *>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.front()->isWindow());
    EXPECT_TRUE(windows.front()->isVisible());
    EXPECT_EQ(windows.front()->parentWidget(), main.get());
    // An X11 window manager keeps a window above its owner (WM_TRANSIENT_FOR) only for tool
    // windows and dialogs: a plain window went behind the main window after each message.
    EXPECT_EQ(windows.front()->windowType(), Qt::Tool);
}

TEST_F(MainWindow, ASecondStartBringsTheWindowForwardMaximisedAsItWas)
{
    loggedIn();
    main->show();
    ASSERT_TRUE(main->windowState() & Qt::WindowMaximized);
    // The running program's guard, and a second start that finds it through its socket.
    const QString key = u"VireoPrefTeste%1"_s.arg(QCoreApplication::applicationPid());
    ui::SingleInstance running(key);
    ASSERT_TRUE(running.isFirst());
    bringForwardOnSecondStart(running, *main);
    // This replaces the whole state, so the maximised flag is gone as well and has to be restored,
    // not merely uncovered by removing the minimised one.
    main->setWindowState(Qt::WindowMinimized);
    QSignalSpy asked(&running, &ui::SingleInstance::activationRequested);
    {
        ui::SingleInstance second(key);
        EXPECT_FALSE(second.isFirst()) << "no second main window";
    }
    // The request may have arrived already, and QSignalSpy::wait only notices signals that come
    // after it is called; hence the count is looked at first.
    ASSERT_TRUE(asked.count() > 0 || asked.wait());
    EXPECT_EQ(main->windowState(), Qt::WindowMaximized) << "not un-maximised";
    EXPECT_TRUE(main->isVisible());
}

TEST_F(MainWindow, HelpOpensTheManualInTheBrowser)
{
    loggedIn();
    QList<QUrl> opened;
    // Takes the place of the desktop's browser, records the address and reports success, so
    // nothing is opened during the test.
    main->setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    trigger("actAjuda");
    EXPECT_EQ(messages.texts(), QStringList{u"Não foi encontrado nenhum arquivo de ajuda para esta versão!"_s});
    EXPECT_EQ(messages.messages().at(0).kind, kvx::MessageKind::Warning);
    EXPECT_TRUE(opened.isEmpty());

    // The manual the build puts beside the program.
    messages.clear();
    // VIREO_MANUAL_DIR comes from the build. The window finds the copy without being created
    // again, so the manual is looked for when help is asked for.
    copyFolder(QStringLiteral(VIREO_MANUAL_DIR), folder.file(u"Manual"_s));
    EXPECT_EQ(main->manualFile(), folder.file(u"Manual/index.html"_s));
    EXPECT_EQ(main->action(u"actAjuda"_s)->shortcut(), QKeySequence(Qt::Key_F1));
    QTest::keyClick(main.get(), Qt::Key_F1);
    if (opened.isEmpty())
        trigger("actAjuda"); // offscreen, a shortcut needs an active window
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(folder.file(u"Manual/index.html"_s)));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();

    // A desktop without a browser says so.
    main->setUrlOpener([](const QUrl &) { return false; });
    trigger("actAjuda");
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().front().contains(u"Manual"_s));
}

TEST(MainWindowOnAServer, ARemotePathNamesTheServerAndNeedsNoAccountCheck)
{
    const auto server = vireo::test::TestServer::fromEnvironment();
    // GTEST_SKIP leaves the test at once, so the code below can rely on the server being there.
    if (!server)
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
    ProgramFolder folder;
    // A name of its own for each run, so that runs sharing a server do not meet in one database.
    const db::ConnectionParams admin = vireo::test::newServerDatabaseParams(*server, vireo::test::uniqueName(u"host"_s));
    {
        db::Database db = domain::CriaBanco(admin, u"ADMIN"_s, u"segredo"_s);
        db.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA) VALUES ('12345678000195')"_s);
        // Detached before the window starts, which then makes a connection of its own under the
        // application's account and not the one used to create the database.
        db.detach();
    }
    const os::IniFile ini(folder.file(u"Vireo.INI"_s));
    ini.writeString(u"SERVER"_s, u"PATH"_s, admin.serverName);
    ini.writeString(u"DATABASE"_s, u"APP_PASSWORD"_s, server->appPassword);

    kvx::MessageRecorder messages;
    DialogScript script;
    script.login(u"ADMIN"_s, u"segredo"_s);
    int terminations = 0;
    {
        // The window lives in its own block so that its connection is closed before the database
        // is dropped at the end.
        TfrmMain main;
        main.setOnTerminate([&] { ++terminations; });
        main.FormActivate();
        EXPECT_EQ(main.accessLevel(), 3) << messages.summary().toStdString();
        EXPECT_EQ(main.stbMain->panelText(0), u" BD: "_s + server->address.toUpper());
        EXPECT_EQ(main.database().params().userName, u"VIREO"_s);
    }
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    db::Database::attach(admin).drop();
}

TEST(MainWindowOnAServer, AServerThatCannotBeReachedIsAFailedConnection)
{
    ProgramFolder folder;
    // The path names a server, so the failure concerns a configured database. The message
    // therefore gives the path and the reason and must not suggest creating a new one.
    os::IniFile(folder.file(u"Vireo.INI"_s)).writeString(u"SERVER"_s, u"PATH"_s, u"127.0.0.1/1:/dados/vireo.idb"_s);
    kvx::MessageRecorder messages;
    messages.answerNext(kvx::mrOk);
    TfrmMain main;
    int configurations = 0;
    main.setOnTerminate([] {});
    main.setConfigurationDialog([&](TfrmMain &) {
        ++configurations;
        // Cancelling the configuration brings no further question, unlike the result 3 in the
        // tests above: the failure message stays the only one.
        return int(kvx::mrCancel);
    });
    main.FormActivate();
    ASSERT_EQ(messages.texts().size(), 1);
    // The path and the engine's reason, translated, below the fixed text.
    EXPECT_TRUE(messages.texts().front().startsWith(
        u"Não foi possível obter uma conexão com o Banco de dados com a configuração atual.\n\n"
        u"Banco de dados: 127.0.0.1/1:/dados/vireo.idb\nMotivo: "_s))
        << messages.texts().front().toStdString();
    EXPECT_FALSE(messages.texts().front().contains(u"criar-banco"_s));
    EXPECT_EQ(main.stbMain->panelText(0), u" BD: 127.0.0.1/1:/dados/vireo.idb"_s);
    EXPECT_EQ(configurations, 1);
}

// The picture of the main window after a login that the README shows: written to the file
// VIREO_SCREENSHOT names, when set.
TEST_F(MainWindow, PictureAfterLogin)
{
    loggedIn();
    // The window is maximised after the login, and a maximised window would not take the fixed
    // size set next.
    main->setWindowState(Qt::WindowNoState);
    main->resize(1000, 640);
    main->show();
    QCoreApplication::processEvents();
    const QImage shot = main->grab().toImage();
    // Holds for a screen with a device pixel ratio of 1. With a ratio of 2, grab() would give 2000
    // by 1280 pixels.
    ASSERT_EQ(shot.size(), QSize(1000, 640));
    // Without the variable the name is empty and nothing is written, but drawing the window is
    // still checked.
    const QString target = qEnvironmentVariable("VIREO_SCREENSHOT");
    if (!target.isEmpty()) {
        EXPECT_TRUE(shot.save(target, "PNG"));
    }
}

TEST_F(MainWindow, TheTransmitterIsStartedAndWaitedFor)
{
    start();
    // A stand-in for the transmitter: it leaves a mark when it has run.
    QDir().mkpath(folder.file(u"VireoNet"_s));
    const QString program = folder.file(u"VireoNet/VireoNet.exe"_s);
    const QString mark = folder.file(u"transmitido"_s);
    {
        // The block closes the file before it is run: the text has to be on disk, and Linux
        // refuses to execute a file that is still open for writing.
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The pause puts the mark 0.2 seconds after the start. A host that did not wait would
        // return from the action before the file exists.
        f.write("#!/bin/sh\nsleep 0.2\necho ok > '" + mark.toUtf8() + "'\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    trigger("actNet");
    EXPECT_TRUE(QFile::exists(mark)) << "the host waits until the transmitter ends";

    // Without the program (and nobody choosing one) nothing happens.
    QFile::remove(mark);
    QFile::remove(program);
    int asked = 0;
    // An empty optional stands for a file dialog closed without a choice. The hook is asked once,
    // and then nothing is started.
    domain::VireoLib::setOpenFileHook([&](const domain::VireoLib::OpenFileRequest &) {
        ++asked;
        return std::optional<QString>();
    });
    trigger("actNet");
    // The hook belongs to the library and not to the window, and it refers to a local counter, so
    // it must be taken out before the test ends.
    domain::VireoLib::setOpenFileHook({});
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(mark));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(MainWindow, CopiesOfEveryTemplateNamedGoWithTheProgram)
{
    const QString started = folder.file(u"inicio.htm"_s);
    const QString later = folder.file(u"depois.htm"_s);
    os::IniFile(folder.file(u"Vireo.INI"_s)).writeString(u"TEMPLATE_ALVARA"_s, u"PATH"_s, started);
    // The copy's name is the template's with a suffix: inicio.htm gives inicio.htm.Copy.htm. Only
    // the first template is named in Vireo.INI so far, so only its copy is expected to go at the
    // start.
    for (const QString &copy : {started + u".Copy.htm"_s, later + u".Copy.htm"_s}) {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    loggedIn();
    EXPECT_FALSE(QFile::exists(started + u".Copy.htm"_s)) << "removed at the start";

    // The configuration names another template; a document leaves its copy behind.
    os::IniFile(folder.file(u"Vireo.INI"_s)).writeString(u"TEMPLATE_HABITESE"_s, u"PATH"_s, later);
    // Put back because the start has removed it; the check after the window's end would otherwise
    // pass without anything having been deleted.
    QFile(started + u".Copy.htm"_s).open(QIODevice::WriteOnly);
    // Destroying the window removes the copies. The second template was named only after the
    // start, so the names have to be read from Vireo.INI at the end and not kept from the
    // beginning.
    main.reset();
    EXPECT_FALSE(QFile::exists(started + u".Copy.htm"_s));
    EXPECT_FALSE(QFile::exists(later + u".Copy.htm"_s));
}
