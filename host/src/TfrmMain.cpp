/*
 * Runs the main window from start-up to exit: it reads the settings, connects to the database,
 * logs a user in and opens modules as pages of a tab widget. The constructor only prepares; the
 * connection and login start in FormActivate(), once the window is first active. User actions pass
 * through guard(), and Terminate() leaves the running operation after asking the program to end.
 * The session's level and city hall record decide, through updateActions(), which actions are
 * enabled. Pages 0 and 1 are fixed and module pages start at index 2, a rule that the opening,
 * closing and selecting code relies on.
 */
#include "vireo/host/TfrmMain.h"

#include "kvx/KvxClassRegistry.h"
#include "kvx/ErrorText.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxModuleInterface.h"
#include "kvx/Messages.h"
#include "qor/EnterAsTab.h"
#include "qor/QorFileVersion.h"
#include "vireo/db/Abort.h"
#include "vireo/db/FbError.h"
#include "vireo/db/FormatSettings.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/domain/Paths.h"
#include "vireo/domain/TfrmStatus.h"
#include "vireo/domain/VireoLib.h"
#include "vireo/host/ActionRules.h"
#include "vireo/host/HostImages.h"
#include "vireo/host/StartupRules.h"
#include "vireo/host/TImageList.h"
#include "vireo/host/TImportaCep.h"
#include "vireo/host/TStatusBar.h"
#include "vireo/host/TStretchedPicture.h"
#include "vireo/host/TfrmCadUser.h"
#include "vireo/host/TfrmCalcDv.h"
#include "vireo/host/TfrmCalculadora.h"
#include "vireo/host/TfrmConfig.h"
#include "vireo/host/TfrmLogin.h"
#include "vireo/host/TfrmSobre.h"
#include "vireo/host/ConnectionWait.h"
#include "vireo/host/LoginRules.h"
#include "vireo/host/TfrmUserChangePassword.h"
#include "vireo/host/WindowActivation.h"
#include "vireo/os/IniError.h"
#include "vireo/os/IniFile.h"
#include "vireo/ui/ActionList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace vireo::host {

namespace {

// The database account the program connects with, not the person using it: that name is asked for
// later and checked by CheckLogin() over this connection.
const QString kAccount = u"VIREO"_s;

// One row of the action table. The name is the key by which on(), act() and ActionRules find the
// action, so renaming a row means renaming it there too.
struct ActionDef
{
    const char *name;
    const char *category;
    const char *caption;
    const char *hint; // nullptr: the caption; "": none
    QKeySequence shortcut;
    int image;
};

// The glyph of each action in the image list.
const ActionDef kActions[] = {
    {"actCadastro", "Ações", "Cadastramento", nullptr, {}, HostImages::Cadastro},
    {"actWorksExport", "Ações", "Geração de Arquivo para Exportação", nullptr, {}, HostImages::Exportacao},
    {"actFim", "Ações", "Finaliza a Aplicação", nullptr, {}, HostImages::Fim},
    {"actVerificaVersao", "Ações", "", "", {}, -1},
    {"actDV", "Ferramentas", "Cálculo de Dígito Verificador", nullptr, QKeySequence(Qt::Key_F4), HostImages::Dv},
    {"actCalculadora", "Ferramentas", "Calculadora", nullptr, QKeySequence(Qt::Key_F3), HostImages::Calculadora},
    {"actNet", "Ferramentas", "Executa VireoNet", "", {}, HostImages::Net},
    {"actSenha", "Ferramentas", "Alteração de Senha de Acesso", nullptr, {}, HostImages::Senha},
    {"actCadastraUsu", "Ferramentas", "Manutenção de usuários", nullptr, {}, HostImages::Usuarios},
    {"actTabCep", "Ferramentas", "Consultas", "Tabela de CEP", {}, HostImages::Cep},
    {"actImportaCEP", "Ferramentas", "Atualização", nullptr, {}, HostImages::ImportaCep},
    {"actConfig", "Ferramentas", "Configuração...", "Configuração", {}, HostImages::Config},
    {"actBackup", "Ferramentas", "Cópia da Base de Dados", nullptr, {}, HostImages::Backup},
    {"actRestore", "Ferramentas", "Restauração da Base de Dados", nullptr, {}, HostImages::Restauracao},
    {"actAjuda", "Ajuda", "Ajuda do VireoPref", nullptr, QKeySequence(Qt::Key_F1), HostImages::Ajuda},
    {"actSobre", "Ajuda", "Sobre...", "Sobre", {}, HostImages::Sobre},
};

// The captions hold accented letters as UTF-8 bytes, so they must be decoded as such.
QString text(const char *s) { return QString::fromUtf8(s); }

// A menu entry that shows its own text for an action and follows its state.
QAction *menuEntry(QMenu *menu, QAction *action, const QString &caption, const QString &hint)
{
    auto *entry = new QAction(action->icon(), caption, menu);
    entry->setToolTip(hint);
    entry->setStatusTip(hint);
    entry->setEnabled(action->isEnabled());
    // Triggering the real action instead of calling its handler keeps the handler and its guard in
    // one place.
    QObject::connect(entry, &QAction::triggered, action, &QAction::trigger);
    // Only the enabled state is followed; caption, hint and icon are fixed when the entry is made.
    // With the entry as context object, the connection ends when the entry is destroyed.
    QObject::connect(action, &QAction::changed, entry, [entry, action] { entry->setEnabled(action->isEnabled()); });
    menu->addAction(entry);
    return entry;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(u"frmMain"_s);
    // The default way out ends the event loop. requestTerminate() calls this at most once, and
    // skips it if it is empty.
    m_onTerminate = [] { QCoreApplication::exit(0); };
    m_openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    createPages();
    stbMain = new TStatusBar({400, 200, 200}, this);
    stbMain->setObjectName(u"stbMain"_s);
    setStatusBar(stbMain);
    imlMain = new TImageList(HostImages::all(), this);
    imlMain->setObjectName(u"imlMain"_s);
    // The order matters: createActions() takes its pictures from imlMain, and createMenu() looks
    // up the actions by name and would find none before this call.
    createActions();
    createMenu();
    QorFileVersion = new qor::QorFileVersion(this);
    QorFileVersion->setObjectName(u"QorFileVersion"_s);
    EnterAsTab = new qor::TEnterAsTab(this);
    EnterAsTab->setObjectName(u"EnterAsTab"_s);
    EnterAsTab->setExcludeComponents(
        {u"TBitBtn"_s, u"TButton"_s, u"TDBMemo"_s, u"TMemo"_s});

    // 1. The installation's settings (the database account's password among them).
    m_appDir = domain::VireoLib::BarDir(domain::VireoLib::AppPath());
    // A settings file that cannot be read is reported but does not stop the start: m_settings
    // keeps its initial values, and the configuration window can still be reached later.
    try {
        m_settings = InstallationSettings::load(m_appDir);
    } catch (const os::IniError &e) {
        kvx::ShowError(e.message());
    }
    // 2.-5. Caption, folders, the settings file; the template copies a print left behind.
    setWindowTitle(StartupRules::applicationTitle());
    // Both calls build the file name from m_appDir, so they must come after it is set.
    readSettingsFile();
    deleteTemplateCopies();
    // 6. The program's own version block.
    QorFileVersion->setFileName(QCoreApplication::applicationFilePath());
    // 7. Relative paths are the program's folder.
    QDir::setCurrent(m_appDir);
    // 8.
    EnterAsTab->Enable();
    // 9. The control directory: our database layer needs none, but it is made where the
    // installation expects it.
    const QString error = StartupRules::createControlDirectory(StartupRules::controlDirectory(m_appDir));
    if (!error.isEmpty())
        kvx::ShowError(error);
    // 10.
    db::FormatSettings::setCurrent(StartupRules::regionalSettings(db::FormatSettings::current()));

    // What works on the connection lets go of it before it closes.
    m_session.setCloseViews([this] {
        CloseAllViews();
        closeUserWindows();
    });
    updateActions();
}

TfrmMain::~TfrmMain()
{
    deleteTemplateCopies();
    // The module views go first, without the questions of a close: their data sets let go of
    // the connection before it closes (the window's own children would go only after that).
    freeViews();
    m_session.setCloseViews([this] { closeUserWindows(); });
    // An exception that left the destructor would end the process at once, so a failure while
    // closing is only logged.
    try {
        m_session.closeAll();
    } catch (const std::exception &e) {
        qWarning().noquote() << kvx::ErrorText(e);
    }
    // The hook captures this window, so it is taken out before the members go; a later close
    // inside the session can no longer call into a half-destroyed window.
    m_session.setCloseViews({});
}

// The name is appended without a separator, so m_appDir has to end with one.
QString TfrmMain::vireoIni() const { return m_appDir + u"Vireo.INI"_s; }

// Called at start and again after each configuration window, so the values in a readable file
// replace those in memory, the database path included. The template names are added to
// m_templatesSeen rather than replacing it, so names used earlier in the run are still known when
// the copies are deleted.
void TfrmMain::readSettingsFile()
{
    try {
        const os::IniFile ini(vireoIni());
        m_databasePath = ini.readString(u"SERVER"_s, u"PATH"_s);
        m_permitTemplate = ini.readString(u"TEMPLATE_ALVARA"_s, u"PATH"_s);
        m_certificateTemplate = ini.readString(u"TEMPLATE_HABITESE"_s, u"PATH"_s);
        m_templatesSeen << m_permitTemplate << m_certificateTemplate;
    } catch (const os::IniError &e) {
        kvx::ShowError(e.message());
    }
}

void TfrmMain::deleteTemplateCopies()
{
    // The configuration may have named other templates since the start: their copies go too.
    QStringList templates = m_templatesSeen;
    // If the file cannot be read, the templates already seen are still cleaned up; the error goes
    // to the diagnostic output only.
    try {
        const os::IniFile ini(vireoIni());
        templates << ini.readString(u"TEMPLATE_ALVARA"_s, u"PATH"_s)
                  << ini.readString(u"TEMPLATE_HABITESE"_s, u"PATH"_s);
    } catch (const os::IniError &e) {
        qWarning().noquote() << e.message();
    }
    templates.removeDuplicates();
    for (const QString &t : std::as_const(templates)) {
        // The copy's name is the full template name plus a suffix: alvara.htm gives
        // alvara.htm.Copy.htm. An unset template is an empty string and would otherwise name a
        // file .Copy.htm in the current folder.
        if (!t.isEmpty())
            QFile::remove(t + u".Copy.htm"_s);
    }
    m_templatesSeen = templates;
}

// Builds the two fixed pages. Their order is fixed too: module pages are added behind them, so a
// count above 2 means that a module page is open, and index 0 is the page to fall back on.
void TfrmMain::createPages()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(u"PageControl"_s);
    setCentralWidget(PageControl);

    tshImagem = new TStretchedPicture;
    tshImagem->setObjectName(u"tshImagem"_s);
    PageControl->addTab(tshImagem, QString());

    tshBrowser = new QWidget;
    tshBrowser->setObjectName(u"tshBrowser"_s);
    auto *layout = new QVBoxLayout(tshBrowser);
    layout->setContentsMargins(0, 0, 0, 0);
    lblMain = new QLabel(tshBrowser);
    lblMain->setObjectName(u"lblMain"_s);
    layout->addWidget(lblMain);
    wbrMain = new QWebEngineView(tshBrowser);
    wbrMain->setObjectName(u"wbrMain"_s);
    layout->addWidget(wbrMain, 1);
    PageControl->addTab(tshBrowser, QString());

    // The fixed pages have no captions and their tabs are hidden, so the user switches between
    // module pages only; code selects the picture page when none is left.
    PageControl->setTabVisible(0, false);
    PageControl->setTabVisible(1, false);
    PageControl->setCurrentIndex(0);
}

void TfrmMain::createActions()
{
    aclMain = new ui::ActionList(this);
    aclMain->setObjectName(u"aclMain"_s);
    aclMain->setImages(imlMain->images());
    for (const ActionDef &d : kActions) {
        const QString caption = text(d.caption);
        const QString hint = d.hint ? text(d.hint) : caption;
        QAction *a = aclMain->add({text(d.name), caption, hint, d.shortcut, text(d.category), d.image}, this);
        // Qt serves a shortcut through the widgets that hold the action. Some actions appear in
        // the menu only as a separate menuEntry(), so the window itself holds every one.
        addAction(a);
    }
    // This action has no caption and no menu entry; it can be run only by being triggered from
    // code.
    action(u"actVerificaVersao"_s)->setVisible(false);

    // Ties an action to its work and wraps that work in guard(), so a handler below may throw or
    // call Terminate() without catching anything itself.
    const auto on = [this](const char *name, std::function<void()> run) {
        connect(action(text(name)), &QAction::triggered, this, [this, run = std::move(run)] { guard(run); });
    };
    on("actCadastro", [this] {
        OpenModule(u"WorksReg50.bpl"_s, u"TCadastroIntf"_s,
                   u"Cadastramento de Obras"_s, 1);
    });
    on("actWorksExport", [this] {
        OpenModule(u"WorksExport.bpl"_s, u"TWorksExportIntf"_s,
                   u"Geração de arquivo para Exportação"_s, 1);
    });
    on("actFim", [this] { close(); });
    on("actVerificaVersao", [this] { VersionOk(); });
    on("actDV", [this] { showToolWindow(u"DV"_s); });
    on("actCalculadora", [this] { showToolWindow(u"CALC"_s); });
    on("actNet", [this] { runTransmitter(); });
    on("actSenha", [this] { runPasswordChange(); });
    on("actCadastraUsu", [this] { openUserWindow(); });
    on("actTabCep", [this] {
        OpenModule(u"CepTables50.bpl"_s, u"TTBIntf"_s, u"Consultas de CEP"_s, 1);
    });
    on("actImportaCEP", [this] {
        db::Database db = m_session.database();
        // The date in the panel is read again only when the import reports that it did something.
        if (TImportaCep::Executa(this, db))
            stbMain->setPanelText(2, StartupRules::cepPanel(m_session.cepUpdateDate()));
    });
    on("actConfig", [this] { runConfiguration(); });
    on("actBackup", [this] {
        CloseAllViews();
        OpenModule(u"Backup.bpl"_s, u"TBkpRstIntf"_s, action(u"actBackup"_s)->text(), 1);
    });
    on("actRestore", [this] {
        CloseAllViews();
        // Backup and restore share a package and a class; the view index, 1 or 2, picks the view.
        // The differing captions matter as well, because OpenModule() recognises an open page by
        // its caption.
        OpenModule(u"Backup.bpl"_s, u"TBkpRstIntf"_s, action(u"actRestore"_s)->text(), 2);
    });
    on("actAjuda", [this] { openHelp(); });
    on("actSobre", [this] { showAbout(); });

    // Lets the action list ask for a refresh, besides the direct calls made after a login, a
    // configuration or a city hall read.
    aclMain->setOnUpdate([this] { updateActions(); });
}

void TfrmMain::createMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"mnuPrincipal"_s);
    bar->setWindowTitle(u"Menu Principal"_s);
    const auto act = [this](const char *name) { return action(text(name)); };

    QMenu *acoes = bar->addMenu(u"&Ações"_s);
    acoes->setObjectName(u"mnuAcoes"_s);
    // The menu shows a longer text than the action's own caption, so this is a separate entry that
    // forwards to the action.
    menuEntry(acoes, act("actCadastro"), u"Cadastramento, Consultas e Emissão de Documentos de Obras"_s,
              act("actCadastro")->toolTip());
    acoes->addAction(act("actWorksExport"));
    acoes->addSeparator();
    acoes->addAction(act("actFim"));
    // A restore (or another workstation's configuration) may have brought or removed the city
    // hall since the login: the menu offers the modules by what the register holds now.
    connect(acoes, &QMenu::aboutToShow, this, [this] {
        // The register can be read only over an open connection and matters only to a logged-in
        // user. This slot is not set up by on(), so it brings its own guard.
        if (isConnected() && accessLevel() > 0)
            guard([this] {
                m_session.readCityHall();
                updateActions();
            });
    });

    QMenu *ferramentas = bar->addMenu(u"&Ferramentas"_s);
    ferramentas->setObjectName(u"mnuFerramentas"_s);
    ferramentas->addAction(act("actDV"));
    ferramentas->addAction(act("actCalculadora"));
    ferramentas->addSeparator();
    ferramentas->addAction(act("actNet"));
    ferramentas->addSeparator();
    ferramentas->addAction(act("actSenha"));
    ferramentas->addAction(act("actCadastraUsu"));
    ferramentas->addSeparator();
    QMenu *cep = ferramentas->addMenu(u"Tabela CEP"_s);
    cep->setObjectName(u"mnuTabelaCep"_s);
    cep->addAction(act("actTabCep"));
    cep->addAction(act("actImportaCEP"));
    ferramentas->addSeparator();
    menuEntry(ferramentas, act("actConfig"), u"Configuração do Sistema..."_s,
              u"Configuração do Sistema"_s);
    ferramentas->addSeparator();
    mnuManutencao = ferramentas->addMenu(u"Manutenção do Banco de Dados"_s);
    mnuManutencao->setObjectName(u"mnuManutencao"_s);
    mnuManutencao->addAction(act("actBackup"));
    mnuManutencao->addAction(act("actRestore"));

    QMenu *ajuda = bar->addMenu(u"Aj&uda"_s);
    ajuda->setObjectName(u"mnuAjuda"_s);
    ajuda->addAction(act("actAjuda"));
    ajuda->addSeparator();
    ajuda->addAction(act("actSobre"));
}

QAction *TfrmMain::action(const QString &name) const { return aclMain->action(name); }

// Recomputes the enabled state of each action from the access level and the city hall record.
// Nothing here watches those two, so whatever changes them has to call this afterwards.
void TfrmMain::updateActions()
{
    const bool configured = cityHallConfigured();
    for (QAction *a : aclMain->actions())
        a->setEnabled(ActionRules::enabled(a->objectName(), accessLevel(), configured));
    // The submenu has a rule of its own, apart from those of the two actions inside it.
    mnuManutencao->setEnabled(ActionRules::maintenanceMenuEnabled(accessLevel(), configured));
}

// Handlers started by Qt events run their work through here, because Qt does not support
// exceptions passing through its event loop, and Terminate() as well as a view's close end in one.
void TfrmMain::guard(const std::function<void()> &operation)
{
    kvx::RunGuarded(operation);
}

// Asks for the end of the program and then breaks off the current operation with the silent abort.
// Callers rely on it not returning: VersionOk(), for one, has no return value after the call.
void TfrmMain::Terminate()
{
    requestTerminate();
    db::abortSilently();
}

// ---------------------------------------------------------------- start-up

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimizing is not recorded, so bringForward() can restore the state the window had before: a
    // maximized window comes back maximized.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized))
        m_shownState = windowState();
    // The call waits for the event loop, so activation finishes before FormActivate() opens modal
    // windows. It may also have to end the loop, which works only while the loop is running.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmMain::FormActivate()
{
    // The flag is set only when the delayed call runs, so two quick activations can queue two
    // calls; the second one stops here.
    if (m_activated)
        return;
    // Set before the work begins: the login window takes the activation and gives it back, which
    // would otherwise start everything a second time.
    m_activated = true;
    guard([this] {
        setWindowTitle(StartupRules::versionedCaption(QorFileVersion->FileVersion()));
        setWindowState(windowState() | Qt::WindowMaximized);
        // With no path in the settings file, the program's folder is searched and the result is
        // written to the file, so the next start reads it from there.
        if (m_databasePath.isEmpty())
            setDatabasePath(StartupRules::findDatabaseFile(m_appDir));
        // This can return without a connection, when the configuration window is left without
        // retrying, or leave through Terminate(), which skips the rest of this block.
        ConnectAndLogin(kAccount, std::nullopt, true);
        // Without a connection there is nothing to clean or to check.
        if (!isConnected())
            return;
        m_session.deleteAbandonedWorks();
        VersionOk();
    });
    // Kept outside the guarded work so that it is not skipped together with it when the start is
    // broken off.
    updateActions();
}

void TfrmMain::setDatabasePath(const QString &path)
{
    m_databasePath = path;
    os::IniFile(vireoIni()).writeString(u"SERVER"_s, u"PATH"_s, path);
}

// Returns true or does not return: a wrong version is reported and the program ends.
bool TfrmMain::VersionOk()
{
    if (m_session.versionOk())
        return true;
    kvx::ShowError(u"Versão incorreta do Banco de Dados.\rEntre em contato com o suporte no KELM."_s);
    Terminate();
}

// ---------------------------------------------------------------- connection and login

void TfrmMain::closeConnection() { m_session.closeAll(); }

void TfrmMain::closeUserWindows()
{
    // User windows work on this connection and belong to the login that opened them.
    QList<QPointer<TfrmCadUser>> userWindows;
    // The windows are collected first as guarded pointers, because closing one may delete it, or
    // another in the list, before its turn comes.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *users = qobject_cast<TfrmCadUser *>(w))
            userWindows.append(users);
    }
    for (const QPointer<TfrmCadUser> &users : userWindows) {
        if (!users)
            continue;
        // If close() has already deleted the window, the guarded pointer is null and the delete
        // below does nothing.
        users->close();
        // Now, not later: its data set must let go of the connection first.
        delete users.data();
    }
}

// Run before each connection attempt. The user sees one general message and the cause goes to the
// diagnostic output; false makes SetConnectionParams() give up before connecting.
bool TfrmMain::EnsureDatabaseUser()
{
    try {
        HostSession::ensureAppAccount(m_databasePath, m_settings.connectionSettings());
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << kvx::ErrorText(e);
        kvx::ShowError(u"ERRO na criação do usuário da aplicação."_s);
        return false;
    }
}

bool TfrmMain::SetConnectionParams(const QString &account, const QString &password)
{
    if (!EnsureDatabaseUser())
        return false;
    // The account and password travel apart from the installation's settings, which are passed
    // unchanged.
    domain::ConnectionOverrides overrides;
    overrides.userName = account;
    overrides.password = password;
    bool connected = false;
    {
        // The inner block limits the wait to the connection attempt itself, so it is over before
        // the result is handled or any message appears.
        const ConnectionWait wait;
        connected = m_session.connect(m_databasePath, m_settings.connectionSettings(), overrides);
    }
    if (connected)
        return true;
    // The user gets the plain message; why the engine refused goes to the diagnostic output.
    qWarning().noquote() << m_session.connectionError();
    return false;
}

// May be called several times on the way out; only the first call has an effect. The flag it sets
// also makes closeEvent() let the window close instead of logging off.
void TfrmMain::requestTerminate()
{
    if (m_terminating)
        return;
    m_terminating = true;
    if (m_onTerminate)
        m_onTerminate();
}

namespace {

// The login window and the status line live for one round of logins.
struct LoginRound
{
    TfrmLogin *window;
    // Running this in a destructor covers each way out of the round: a granted login, a cancelled
    // one and an exception.
    ~LoginRound()
    {
        domain::frmStatus()->ShowMessage(QString());
        delete window;
    }
};

} // namespace

// Ends the current session, connects and runs the login. Without a password argument the one from
// the installation's settings is used. A failed connection leads to the configuration window, from
// which the user can retry, end the program or carry on unconnected; once connected, the function
// returns only with a user logged in, and otherwise ends in Terminate().
void TfrmMain::ConnectAndLogin(const QString &account, const std::optional<QString> &password, bool askForLogin)
{
    // Panel 0 is the database, 1 the user and 2 the CEP table. They go back to their logged-out
    // texts here, and loginLoop() fills them once access is granted.
    stbMain->setPanelText(2, StartupRules::cepPanel());
    stbMain->setPanelText(1, StartupRules::userPanel());
    stbMain->setPanelText(0, StartupRules::databasePanel(m_databasePath));
    // Closing all ends the login; a failure after the attachment (the city hall record)
    // closes the connection again and passes on.
    closeConnection();
    // With the session closed, the actions drop to what a logged-out user may do while the login
    // window is up.
    updateActions();

    if (SetConnectionParams(account, password.value_or(m_settings.databasePassword))) {
        {
            // The block around the round ends before the checks below, so the login window is gone
            // before the configuration window or a message can open.
            LoginRound round{new TfrmLogin(this)};
            round.window->edtUsuario->clear();
            round.window->setRetypeVisible(false);
            try {
                loginLoop(*round.window, askForLogin);
            } catch (const std::exception &) {
                // The error is shown by whoever runs this; the program still ends.
                if (accessLevel() == 0)
                    requestTerminate();
                throw;
            }
        }
        updateActions();
        // loginLoop() returns nothing, so a cancelled login shows only as an access level of 0
        // here.
        if (!isConnected() || accessLevel() == 0)
            Terminate();
        if (!cityHallConfigured()) {
            // Level 1 may only look at the configuration: told who can do it instead.
            if (accessLevel() > 1)
                runConfiguration();
            else
                kvx::ShowMessage(StartupRules::cityHallMissingText());
        }
        return;
    }

    kvx::ShowError(StartupRules::connectionFailureText(m_databasePath, m_session.connectionReason(), m_appDir));
    // The results have the same meaning here as in runConfiguration(): 1 connects again, 3 offers
    // to end the program, and other values change nothing.
    switch (ShowConfiguration()) {
    case 1:
        // The retry goes through the whole function again and picks up the database path that the
        // configuration window may have changed.
        ConnectAndLogin(account, password, true);
        break;
    case 3:
        if (kvx::ShowConfirmation(u"Termina o VireoPref?"_s) == kvx::mrYes)
            Terminate();
        break;
    default:
        break;
    }
}

// Repeats the login window until a user is let in or cancels. A refused user gets the same window
// again, with the name kept and the passwords emptied when it is shown.
void TfrmMain::loginLoop(TfrmLogin &login, bool askForLogin)
{
    while (askForLogin) {
        if (login.exec() != QDialog::Accepted)
            return;
        domain::frmStatus()->ShowMessage(u"Autorizando..."_s);
        if (CheckLogin(login.user(), login.password()) != 0) {
            // The closed window still holds the typed password, since its fields are cleared on
            // the next show. Someone who came in with the initial password has to replace it
            // before going on.
            if (login.password() == m_settings.initialPassword && !replaceInitialPassword()) {
                // CheckLogin() has already logged this user in. Without the logout, cancelling the
                // next window would leave a level above 0, and ConnectAndLogin() would take it for
                // a granted login.
                m_session.logout();
                continue;
            }
            domain::frmStatus()->ShowMessage(u"Autorização concedida, carregando..."_s);
            stbMain->setPanelText(1, StartupRules::userPanel(m_session.user()));
            stbMain->setPanelText(0, StartupRules::connectedDatabasePanel(m_databasePath));
            stbMain->setPanelText(2, StartupRules::cepPanel(m_session.cepUpdateDate()));
            return;
        }
        domain::frmStatus()->ShowMessage(QString());
        // One message per refusal: the reason was shown; the plain one is for a user whose
        // stored level is 0.
        if (!m_loginRefused)
            kvx::ShowError(u"Usuário sem acesso ao Sistema."_s);
    }
}

// Returns the access level, with 0 for no access, and shows the session's refusal if there is one.
// m_loginRefused tells loginLoop() which kind of 0 it got: with a refusal text the user has been
// told, while an empty text with level 0 still needs the plain message.
int TfrmMain::CheckLogin(const QString &login, const QString &password)
{
    const HostSession::Login result = m_session.login(login, password);
    m_loginRefused = !result.refusal.isEmpty();
    if (m_loginRefused)
        kvx::ShowError(result.refusal);
    return result.level;
}

// A refusal is shown here, so callers need only act on the returned value and should not report it
// again.
bool TfrmMain::ChangePassword(const QString &login, const QString &newPassword)
{
    QString refusal;
    const bool changed = m_session.changePassword(login, newPassword, &refusal);
    if (!refusal.isEmpty())
        kvx::ShowError(refusal);
    return changed;
}

bool TfrmMain::replaceInitialPassword()
{
    // Every new user starts with the same word, known to whoever was ever given it: it is only
    // good for the first login.
    domain::frmStatus()->ShowMessage(QString());
    // Choosing the initial password again goes through as a change but does not end the loop: the
    // message and the window come back. A cancelled or refused change returns false, and
    // loginLoop() then logs the user out.
    for (;;) {
        kvx::ShowMessage(LoginRules::initialPasswordText());
        QString chosen;
        if (!runPasswordChange(&chosen))
            return false;
        if (chosen != m_settings.initialPassword)
            return true;
    }
}

// Asks for a new password and stores it for the logged-in user. The optional chosen receives the
// text that was entered, even when the change is refused, so it means something only together with
// a result of true.
bool TfrmMain::runPasswordChange(QString *chosen)
{
    auto *window = new TfrmUserChangePassword(loginPassword(), this);
    if (window->exec() != QDialog::Accepted) {
        delete window;
        return false;
    }
    bool changed = false;
    try {
        changed = ChangePassword(loggedUser(), window->newPassword());
        if (chosen)
            *chosen = window->newPassword();
    } catch (const std::exception &e) {
        // Deleted here as well because Terminate() leaves the function, and the delete after the
        // handler is not reached.
        delete window;
        qWarning().noquote() << kvx::ErrorText(e);
        kvx::ShowError(u"Erro de Login na alteração de senha."_s);
        Terminate();
    }
    delete window;
    if (changed)
        kvx::ShowMessage(u"Senha alterada com sucesso."_s);
    return changed;
}

// ---------------------------------------------------------------- configuration

int TfrmMain::ShowConfiguration()
{
    int result = 0;
    // When m_configurationDialog is set, it stands in for the real window and supplies the result
    // code.
    if (m_configurationDialog) {
        result = m_configurationDialog(*this);
    } else {
        TfrmConfig::Context context;
        context.applicationDirectory = m_appDir;
        context.databasePath = m_databasePath;
        // Without a connection the window gets no database, which is the case when it opens after
        // a failed connection.
        if (isConnected())
            context.database = database();
        context.accessLevel = accessLevel();
        TfrmConfig dialog(std::move(context), this);
        result = dialog.exec();
        if (!dialog.location().isEmpty())
            m_databasePath = dialog.location();
    }
    // What the window saved: the city hall, the templates.
    readSettingsFile();
    // Read again before returning, so that the caller's next look at cityHallConfigured() reflects
    // what was just saved.
    if (isConnected())
        m_session.readCityHall();
    return result;
}

void TfrmMain::runConfiguration()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The views go before the window opens, since a result of 1 closes the connection they work
    // on.
    CloseAllViews();
    QApplication::restoreOverrideCursor();
    switch (ShowConfiguration()) {
    case 1:
        ConnectAndLogin(kAccount, std::nullopt, true);
        // The renewed login may have ended without a connection, and then there is no register to
        // read.
        if (isConnected())
            m_session.readCityHall();
        break;
    case 3:
        if (kvx::ShowConfirmation(u"Termina o VireoPref?"_s) == kvx::mrYes)
            Terminate();
        break;
    default:
        break;
    }
    updateActions();
}

// ---------------------------------------------------------------- closing

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Only a program that is already ending lets its window close. Otherwise closing means logging
    // off: the window stays, LogOff() opens the login, and cancelling that login ends the program
    // through Terminate().
    if (m_terminating) {
        event->accept();
        return;
    }
    // Refused before the work starts, so the window stays open whatever happens in LogOff(),
    // including an abort.
    event->ignore();
    guard([this] { LogOff(); });
}

void TfrmMain::LogOff()
{
    CloseAllViews();
    // A view that refused to close (an export still writing its file) keeps the session.
    if (PageControl->count() > 2)
        return;
    closeConnection();
    ConnectAndLogin(kAccount, std::nullopt, true);
}

// ---------------------------------------------------------------- tools

void TfrmMain::bringForward() { host::bringForward(this, m_shownState); }

// Finds an open tool by its title among the direct children. A tool that was closed but not
// deleted is still a child, so the visibility test is what keeps it from being taken for an open
// one.
QWidget *TfrmMain::toolWindow(const QString &caption) const
{
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() && w->windowTitle() == caption && w->isVisible())
            return w;
    }
    return nullptr;
}

void TfrmMain::showToolWindow(const QString &caption)
{
    // Owned by this window, so they stay above it; an open one is only brought forward.
    if (QWidget *open = toolWindow(caption)) {
        host::bringForward(open);
        return;
    }
    QWidget *window = nullptr;
    // The caption decides which tool is built: DV gives the check digit window and anything else
    // the calculator. The calculator starts from m_calculatorValue and writes back to it, so its
    // value outlasts the window.
    if (caption == u"DV"_s)
        window = new TfrmCalcDv(this);
    else
        window = new TfrmCalculadora(m_calculatorValue, [this](double value) { m_calculatorValue = value; }, this);
    // The title has to equal the caption, because toolWindow() finds the open window by it next
    // time.
    window->setWindowTitle(caption);
    window->show();
    window->activateWindow();
}

void TfrmMain::runTransmitter()
{
    const QString folder = domain::VireoLib::VireoNetPath(domain::VireoLib::EscolheArquivo);
    const QString program = folder + u"VireoNet.exe"_s;
    if (!QFileInfo::exists(program))
        return;
    // The quotes keep a path with blanks together as one program name.
    domain::VireoLib::ExecutaEAguarda(u"\"%1\""_s.arg(program));
}

QString TfrmMain::manualFile() const { return m_appDir + StartupRules::manualFile(); }

void TfrmMain::openHelp()
{
    const QString file = manualFile();
    if (!QFileInfo::exists(file)) {
        kvx::ShowWarning(u"Não foi encontrado nenhum arquivo de ajuda para esta versão!"_s);
        return;
    }
    // A false result means that the system could not open the file, although it exists; the path
    // is shown so the user can open it by hand.
    if (!m_openUrl(QUrl::fromLocalFile(file)))
        kvx::ShowWarning(u"Não foi possível abrir o manual no navegador: "_s + QDir::toNativeSeparators(file));
}

void TfrmMain::showAbout()
{
    TfrmSobre about(this);
    about.setVersion(QorFileVersion->FileVersion());
    about.exec();
}

void TfrmMain::openUserWindow()
{
    // A window that was closed but is still a child is passed over because it is not visible, and
    // a new one is made.
    for (TfrmCadUser *open : findChildren<TfrmCadUser *>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {
            host::bringForward(open);
            return;
        }
    }
    auto *window = new TfrmCadUser(loggedUser(), m_settings.initialPassword, this);
    window->show();
    window->activateWindow();
}

// ---------------------------------------------------------------- module pages

kvx::KvxPackage::Handle TfrmMain::LoadModulePackage(const QString &packageFile, const QString &caption)
{
    // The caption, not the file name, ties a load to its release, so ReleaseModulePackage() must
    // be given the same text. Backup.bpl, for example, is opened under two captions.
    return m_packages.LoadModulePackage(packageFile, caption, [this](const QString &file) {
        return kvx::KvxPackage::LoadPackage(file, m_appDir);
    });
}

void TfrmMain::ReleaseModulePackage(const QString &caption) { m_packages.ReleaseModulePackage(caption); }

void TfrmMain::OpenModule(const QString &packageFile, const QString &className, const QString &caption, int viewIndex)
{
    // The caption identifies an open module: a second request for it only switches to its page and
    // loads nothing.
    for (int i = PageControl->count() - 1; i >= 1; --i) {
        if (PageControl->tabText(i) == caption) {
            PageControl->setCurrentIndex(i);
            return;
        }
    }
    const QString cannotLoad = u"Não pode carregar o módulo "_s + packageFile + u"."_s;
    // A guarded pointer tells the handler below whether a page was already made when the error
    // came, and whether it still exists.
    QPointer<QWidget> page;
    try {
        if (!LoadModulePackage(packageFile, caption)) {
            kvx::ShowError(cannotLoad);
            return;
        }
        // Checked after the load, since the class is expected to come with the package.
        if (!kvx::KvxClassRegistry::IsRegistered(className)) {
            kvx::ShowError(u"Classe "_s + className + u" não encontrada no módulo "_s
                           + packageFile + u"."_s);
            return;
        }
        // Interface objects live as long as the program.
        kvx::KvxModuleInterface *intf = kvx::KvxClassRegistry::Create(className);
        intf->setParent(qApp);
        page = new QWidget;
        page->setObjectName(u"tshModulo"_s);
        const int index = PageControl->addTab(page, caption);
        PageControl->setTabVisible(index, true);
        PageControl->setCurrentIndex(index);
        // The page is already in the tab widget and current at this point, so a view that does not
        // open has to have its page taken out again.
        kvx::KvxViewForm *view = intf->OpenView(viewIndex, page);
        if (view) {
            // Painting is held back until the view is set up, so it appears once in its final
            // form.
            page->setUpdatesEnabled(false);
            view->SetAccessLevel(1);
            view->setWindowTitle(caption);
            // The view's close comes back to ModuleViewClose(), which removes the page and
            // releases the package.
            view->setOnClose([this](kvx::KvxViewForm *v, kvx::TCloseAction &a) { ModuleViewClose(v, a); });
            view->show();
            page->setUpdatesEnabled(true);
        } else {
            // removeTab() takes the page out of the tab widget but does not delete it, so the
            // delete has to follow.
            PageControl->removeTab(PageControl->indexOf(page));
            delete page;
            SelectDefaultPage(PageControl);
        }
    } catch (const db::Abort &) {
        // Caught ahead of the general handler, so that a silent abort is passed on and not
        // reported as a module that failed to load.
        throw;
    } catch (const std::exception &e) {
        qWarning().noquote() << packageFile << QString::fromUtf8(e.what());
        kvx::ShowError(cannotLoad);
        ReleaseModulePackage(caption);
        if (page) {
            PageControl->removeTab(PageControl->indexOf(page));
            page->deleteLater();
            SelectDefaultPage(PageControl);
        }
    }
}

void TfrmMain::ModuleViewClose(kvx::KvxViewForm *view, kvx::TCloseAction &action)
{
    // The page that holds the view (the active page when the user closes it).
    int index = PageControl->indexOf(view ? view->dockingParent() : nullptr);
    // A page that is not found gives -1, and the fixed pages are 0 and 1; in each of these cases
    // the current page is taken. CloseAllViews() makes a page current before closing its view, so
    // this fallback finds the right one.
    if (index < 2)
        index = PageControl->currentIndex();
    QWidget *page = PageControl->widget(index);
    // Read before the tab is removed, because the release below needs it and the index would by
    // then belong to another page or none.
    const QString caption = PageControl->tabText(index);
    // Tested again because the current page may itself be a fixed one, and those must stay.
    if (index >= 2 && page) {
        PageControl->removeTab(index);
        page->hide();
        // Freed once the view's own close has returned.
        page->deleteLater();
    }
    SelectDefaultPage(PageControl);
    ReleaseModulePackage(caption);
    // The page's deferred deletion takes the view with it, so the form is told to do nothing
    // further itself.
    action = kvx::caNone;
}

void TfrmMain::SelectDefaultPage(QTabWidget *pageControl)
{
    // Three or more pages mean that at least one module is open, and the last one is chosen: 4
    // pages give index 3. With the 2 fixed pages alone, the picture at index 0 shows.
    if (pageControl->count() >= 3)
        pageControl->setCurrentIndex(pageControl->count() - 1);
    else
        pageControl->setCurrentIndex(0);
}

void TfrmMain::freeViews()
{
    // Closed views whose pages wait for their deferred deletion are among them.
    QList<QPointer<kvx::KvxViewForm>> views;
    for (kvx::KvxViewForm *view : PageControl->findChildren<kvx::KvxViewForm *>())
        views.append(view);
    // Deleting one view may take another with it; its pointer is then null and the delete has no
    // effect.
    for (const QPointer<kvx::KvxViewForm> &view : views)
        delete view.data();
}

void TfrmMain::CloseAllViews()
{
    // Goes from the last page to the first, since closing a view removes its page and shifts those
    // behind it. With 4 pages, closing index 3 leaves index 2 where it was.
    for (int i = PageControl->count() - 1; i >= 2; --i) {
        // A close may remove more than its own page, so the index is checked against the current
        // count before use.
        if (i >= PageControl->count())
            continue;
        PageControl->setCurrentIndex(i);
        QWidget *page = PageControl->widget(i);
        auto *view = page ? page->findChild<kvx::KvxViewForm *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        // A page that holds no view directly has nothing to close and stays.
        if (!view)
            continue;
        // The abort is swallowed for each view separately, so the loop goes on to the next one. A
        // view may also refuse to close and keep its page, which is why LogOff() counts the pages
        // afterwards.
        try {
            view->CloseView();
        } catch (const db::Abort &) {
            // The docked view's close always ends in the silent abort (see ModuleViewClose).
        }
    }
}

} // namespace vireo::host
