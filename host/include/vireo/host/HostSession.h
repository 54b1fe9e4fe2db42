#pragma once

#include "vireo/db/Database.h"
#include "vireo/domain/ConnectionFor.h"
#include "vireo/domain/TRegPrefeitura.h"

#include <QString>

#include <functional>

namespace vireo::host {

// The program's session with its database, without a window: the one connection that every
// module shares, the login on it, the checks the start-up makes, and closing it all. The
// main window binds it and tells the user what it reports.
class HostSession
{
public:
    HostSession() = default;
    // Closes all.
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    // Closes all, then opens the connection to the database path for the program's account
    // "VIREO" (connectionFor) and reads the city hall record. One attempt: false when the
    // engine refused it, with its error kept in connectionError(). A failure after the
    // attachment (the city hall cannot be read) closes it again and passes on.
    bool connect(const QString &databasePath, const domain::ConnectionSettings &settings,
                 const domain::ConnectionOverrides &overrides = {});
    bool isConnected() const { return m_db.isOpen(); }
    // The one connection; copies share it, and closing all closes it for every copy.
    const db::Database &database() const { return m_db; }
    // The engine's text for the last failed connect, empty after a successful one.
    const QString &connectionError() const { return m_connectionError; }
    // Why the last connect failed, for the connection message: "usuário ou senha do
    // servidor" when the server refused the account or its password, otherwise the engine's
    // error translated (kvx::ErrorText).
    const QString &connectionReason() const { return m_connectionReason; }

    // On a Firebird server of this machine, and with the server's administrator in the
    // settings, makes sure the program's account exists with APP_PASSWORD and holds its
    // rights (the code scripts/server-setup.sh runs through vireo-cli). A local file is
    // opened by the embedded engine, which keeps no accounts: nothing to do then, nor for
    // another machine's server. Raises what the server reports.
    static void ensureAppAccount(const QString &databasePath, const domain::ConnectionSettings &settings);

    struct Login
    {
        int level = 0;
        // Why a level of 0 came back ("Usuário não cadastrado.", "Senha incorreta."); empty
        // when the user's stored level is 0.
        QString refusal;
    };
    // Checks the user on the open connection; success logs him in (level, user and the
    // password typed are remembered until all is closed).
    Login login(const QString &user, const QString &password);
    // Nobody logged in any more; the connection stays.
    void logout();
    int accessLevel() const { return m_level; }
    const QString &user() const { return m_user; }
    const QString &loginPassword() const { return m_loginPassword; }
    // Stores a new password for the user (the logged-in one); false with the reason in
    // *refusal. The password remembered from the login stays.
    bool changePassword(const QString &user, const QString &newPassword, QString *refusal = nullptr);

    const domain::TRegPrefeitura &cityHall() const { return m_cityHall; }
    // Configured when the city hall's CNPJ is filled in.
    bool cityHallConfigured() const { return !m_cityHall.IdPrefeitura.isEmpty(); }
    void readCityHall();
    // The date text of the last postal-code table update ("DT_ATU_CEP"), empty when missing.
    QString cepUpdateDate() const;
    // The program runs only on a schema above version 5; it never upgrades one itself.
    bool versionOk() const;
    // At most once a day, removes the works that were never saved completely.
    void deleteAbandonedWorks();

    // What must let go of the connection before it closes (the module views, the windows
    // that work on it); run by closeAll while the connection is open.
    void setCloseViews(std::function<void()> closeViews) { m_closeViews = std::move(closeViews); }
    // Closes the views first, then the connection (once, for every copy of it); nobody is
    // logged in afterwards. Nothing to do when no connection is open.
    void closeAll();

private:
    db::Database m_db;
    QString m_connectionError;
    QString m_connectionReason;
    int m_level = 0;
    QString m_user;
    QString m_loginPassword;
    domain::TRegPrefeitura m_cityHall;
    std::function<void()> m_closeViews;
};

} // namespace vireo::host
