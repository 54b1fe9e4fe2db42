#pragma once

#include "kvx/KvxPackage.h"
#include "kvx/KvxViewForm.h"
#include "vireo/db/Database.h"
#include "vireo/domain/TRegPrefeitura.h"
#include "vireo/host/HostSession.h"
#include "vireo/host/InstallationSettings.h"
#include "vireo/host/PackageTable.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QUrl;
class QWebEngineView;

namespace qor {
class QorFileVersion;
class TEnterAsTab;
} // namespace qor

namespace vireo::ui {
class ActionList;
}

namespace vireo::host {

class TImageList;
class TfrmLogin;
class TStatusBar;

// The main window ("frmMain"): the page control with the picture page, the browser page and
// one page per open module view, the status bar, the actions and the menu. It binds the
// program's database session (connection, login, checks), asks and tells the user, and
// opens the modules.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // --- parts that modules find by name
    QTabWidget *PageControl = nullptr;
    QWidget *tshImagem = nullptr;
    QWidget *tshBrowser = nullptr;
    QWebEngineView *wbrMain = nullptr;
    QLabel *lblMain = nullptr;
    TStatusBar *stbMain = nullptr;
    ui::ActionList *aclMain = nullptr;
    TImageList *imlMain = nullptr;
    qor::QorFileVersion *QorFileVersion = nullptr;
    qor::TEnterAsTab *EnterAsTab = nullptr;
    QMenu *mnuManutencao = nullptr;

    QAction *action(const QString &name) const;

    // --- state
    const QString &applicationDirectory() const { return m_appDir; }
    const QString &databasePath() const { return m_databasePath; }
    // [TEMPLATE_ALVARA] / [TEMPLATE_HABITESE] PATH, read at the start and after the configuration.
    const QString &permitTemplate() const { return m_permitTemplate; }
    const QString &certificateTemplate() const { return m_certificateTemplate; }
    const InstallationSettings &installationSettings() const { return m_settings; }
    const HostSession &session() const { return m_session; }
    int accessLevel() const { return m_session.accessLevel(); }
    const QString &loggedUser() const { return m_session.user(); }
    const QString &loginPassword() const { return m_session.loginPassword(); }
    const domain::TRegPrefeitura &cityHall() const { return m_session.cityHall(); }
    bool cityHallConfigured() const { return m_session.cityHallConfigured(); }
    bool isConnected() const { return m_session.isConnected(); }
    const db::Database &database() const { return m_session.database(); }
    const PackageTable &packages() const { return m_packages; }
    double calculatorValue() const { return m_calculatorValue; }
    void setCalculatorValue(double value) { m_calculatorValue = value; }

    // --- start-up, connection and login
    // The rest of the start-up, on the window's first activation (runs once).
    void FormActivate();
    void ConnectAndLogin(const QString &account, const std::optional<QString> &password, bool askForLogin);
    bool SetConnectionParams(const QString &account, const QString &password);
    bool EnsureDatabaseUser();
    int CheckLogin(const QString &login, const QString &password);
    bool ChangePassword(const QString &login, const QString &newPassword);
    bool VersionOk();
    // The configuration dialog's result: 1 the database path was changed and confirmed, 3 the
    // user cancelled while no connection is open, anything else otherwise. The city hall
    // record and the settings are read again afterwards.
    int ShowConfiguration();
    // Changes the database path and writes it to [SERVER] PATH.
    void setDatabasePath(const QString &path);
    // The log-off of closing the window: all closed (views first), a new login.
    void LogOff();

    // --- module pages
    void OpenModule(const QString &packageFile, const QString &className, const QString &caption, int viewIndex);
    kvx::KvxPackage::Handle LoadModulePackage(const QString &packageFile, const QString &caption);
    void ReleaseModulePackage(const QString &caption);
    void ModuleViewClose(kvx::KvxViewForm *view, kvx::TCloseAction &action);
    void SelectDefaultPage(QTabWidget *pageControl);
    void CloseAllViews();

    // --- seams
    // Replaces the configuration dialog (the system configuration brings its own).
    using ConfigurationDialog = std::function<int(TfrmMain &)>;
    void setConfigurationDialog(ConfigurationDialog dialog) { m_configurationDialog = std::move(dialog); }
    // What terminating the application does (by default: leave the event loop).
    void setOnTerminate(std::function<void()> terminate) { m_onTerminate = std::move(terminate); }
    bool isTerminating() const { return m_terminating; }

    // What opens a URL in the desktop's browser (by default QDesktopServices).
    void setUrlOpener(std::function<bool(const QUrl &)> open) { m_openUrl = std::move(open); }

    // Enables the actions for the current state (also run at idle time).
    void updateActions();
    // The user's manual beside the program, which "Ajuda do VireoPref" opens.
    QString manualFile() const;
    // A second start: this window comes forward in the state it was shown in.
    void bringForward();
    // The open tool window of this caption ("DV", "CALC"), or none.
    QWidget *toolWindow(const QString &caption) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createPages();
    void createActions();
    void createMenu();
    void readSettingsFile();
    void deleteTemplateCopies();
    // Closes all: the module views and user windows, then the connection.
    void closeConnection();
    void closeUserWindows();
    // Frees every module view at once (the window is going).
    void freeViews();
    void loginLoop(TfrmLogin &login, bool askForLogin);
    // Marks the application as ending and leaves its event loop.
    void requestTerminate();
    // Ends the application and abandons what was going on (the silent abort).
    [[noreturn]] void Terminate();
    // Runs an operation on the user's behalf: a silent abort ends it quietly, other errors
    // are shown.
    void guard(const std::function<void()> &operation);

    void runConfiguration();
    void showToolWindow(const QString &caption);
    void runTransmitter();
    void openHelp();
    void showAbout();
    // The password window, then the new password stored; true when it was changed.
    bool runPasswordChange(QString *chosen = nullptr);
    // A user who logged in with the installation's initial password chooses his own before
    // going on; false when he closed the window instead.
    bool replaceInitialPassword();
    void openUserWindow();
    QString vireoIni() const;

    QString m_appDir;
    QString m_databasePath;
    QString m_permitTemplate;
    QString m_certificateTemplate;
    QStringList m_templatesSeen;
    InstallationSettings m_settings;
    HostSession m_session;
    PackageTable m_packages;
    double m_calculatorValue = 0;
    bool m_activated = false;
    bool m_terminating = false;
    bool m_loginRefused = false; // the last CheckLogin showed why it refused
    ConfigurationDialog m_configurationDialog;
    std::function<void()> m_onTerminate;
    std::function<bool(const QUrl &)> m_openUrl;
    Qt::WindowStates m_shownState = Qt::WindowNoState;
};

} // namespace vireo::host
