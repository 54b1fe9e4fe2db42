/*
 * Holds the database connection and the logged-in user for the running program. Connecting closes
 * the old connection, attaches and registers the new one and reads the city-hall data; login,
 * password change and the queries then work on it. Closing lets the views go first, detaches,
 * unregisters and forgets the user.
 */
#include "vireo/host/HostSession.h"

#include "kvx/ErrorText.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/domain/AppAccount.h"
#include "vireo/domain/VersaoBanco.h"
#include "vireo/domain/VireoLib.h"
#include "vireo/host/UserAccounts.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace vireo::host {

HostSession::~HostSession()
{
    // Nothing may escape a destructor; the engine drops what a failed detach leaves.
    try {
        closeAll();
    } catch (const std::exception &e) {
        qWarning("HostSession: %s", e.what());
    }
}

bool HostSession::connect(const QString &databasePath, const domain::ConnectionSettings &settings,
                          const domain::ConnectionOverrides &overrides)
{
    // This stands outside the try block, so a refused detach reaches the caller as an exception
    // and the old connection stays.
    closeAll();
    m_connectionError.clear();
    m_connectionReason.clear();
    try {
        m_db = db::Database::attach(domain::connectionFor(databasePath, settings, overrides));
    } catch (const db::FbError &e) {
        m_connectionError = e.message();
        if (e.hasCode(db::gds::LoginFailed))
            m_connectionReason = u"usuário ou senha do servidor"_s;
        else
            m_connectionReason = kvx::ErrorText(e);
        return false;
    } catch (const db::DbUsageError &e) {
        m_connectionError = e.message();
        m_connectionReason = kvx::ErrorText(e);
        return false;
    }
    // Registration comes before readCityHall, whose library call is handed no database.
    db::Session::registerDatabase(m_db);
    try {
        readCityHall();
    } catch (const std::exception &) {
        // A failure to read the city-hall data must not leave a half-opened session, so the
        // connection is closed and the exception passed on; a failed attach returns false instead.
        closeAll();
        throw;
    }
    return true;
}

void HostSession::ensureAppAccount(const QString &databasePath, const domain::ConnectionSettings &settings)
{
    const db::DatabasePath path = db::DatabasePath::parse(databasePath);
    // Only the part before the first slash is compared, in lower case: "LOCALHOST/3050" becomes
    // "localhost".
    const QString host = path.server.section(u'/', 0, 0).toLower();
    const bool thisMachine = host == u"localhost"_s || host == u"127.0.0.1"_s
                             || host == u"::1"_s;
    // The account is set up only for a server named as this machine and with both administrator
    // credentials present; otherwise nothing is attached.
    if (!thisMachine || settings.adminUser.isEmpty() || settings.adminPassword.isEmpty())
        return;
    domain::ConnectionOverrides admin;
    admin.account = domain::ConnectionOverrides::Account::Administrator;
    // This is a separate, short-lived administrator connection; m_db is not touched.
    db::Database db = db::Database::attach(domain::connectionFor(databasePath, settings, admin));
    domain::ensureAppAccount(db, settings.appPassword);
    db.detach();
}

void HostSession::readCityHall() { m_cityHall = domain::VireoLib::PegaDadosPrefeitura(); }

HostSession::Login HostSession::login(const QString &user, const QString &password)
{
    Login result;
    result.level = UserAccounts(m_db).CheckLogin(user, password, &result.refusal);
    // A refused login changes nothing, so a user already logged in stays so.
    if (result.level != 0) {
        m_level = result.level;
        // The engine compares ignoring trailing blanks: keep the login as the register spells it.
        m_user = user.trimmed();
        m_loginPassword = password;
    }
    return result;
}

// The database connection stays open, ready for another login.
void HostSession::logout()
{
    m_level = 0;
    m_user.clear();
    m_loginPassword.clear();
}

bool HostSession::changePassword(const QString &user, const QString &newPassword, QString *refusal)
{
    return UserAccounts(m_db).ChangePassword(user, newPassword, refusal);
}

QString HostSession::cepUpdateDate() const
{
    const std::vector<db::Row> rows = db::Database(m_db).queryAll(
        u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = ?"_s, {u"DT_ATU_CEP"_s});
    // A missing row gives an empty string.
    return rows.empty() ? QString() : rows.front()[0].toString();
}

bool HostSession::versionOk() const { return domain::VireoLib::PegaVersaoBanco() > 5; }

void HostSession::deleteAbandonedWorks() { domain::VireoLib::DeletaObrasVazias(); }

void HostSession::closeAll()
{
    if (m_db.isOpen()) {
        // The callback runs while the connection is still open, so that views can end their work
        // before the detach.
        if (m_closeViews)
            m_closeViews();
        // A refused detach (work still active) leaves the session as it was.
        m_db.detach();
        db::Session::unregisterDatabase(m_db);
    }
    m_level = 0;
    m_user.clear();
    m_loginPassword.clear();
}

} // namespace vireo::host
