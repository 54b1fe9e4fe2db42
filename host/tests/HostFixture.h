#pragma once

#include "vireo/db/Database.h"
#include "vireo/test/TestDatabase.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace vireo::host::test {

// Acts on modal windows in turn: each appearance of a modal window (a new one, or the same
// one shown again) takes the next step of the script. A window that finds no step is
// rejected and counted as unexpected, so a test fails instead of hanging.
class DialogScript : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;
    DialogScript();

    DialogScript &then(Step step);
    // Types into the login window and confirms it.
    DialogScript &login(const QString &user, const QString &password);
    // Closes the next window unconfirmed.
    DialogScript &cancel();

    int pending() const { return int(m_steps.size()); }
    int unexpected() const { return m_unexpected; }
    // Object names of the windows met, in order.
    const QStringList &seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();
    std::deque<Step> m_steps;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    QStringList m_seen;
    int m_unexpected = 0;
};

// A program folder of its own (AppPath points there while it lives), with the installation's
// settings file and, when asked, the database in Data/ and module packages.
class ProgramFolder
{
public:
    ProgramFolder();
    ~ProgramFolder();

    QString path() const; // with a final separator
    QString file(const QString &name) const;
    // Data/Vireo.idb with the administrator ADMIN of the given password; returns its path.
    QString createDatabase(const QString &password = QStringLiteral("segredo"), const QString &name = QStringLiteral("Vireo.idb"));
    // The test modules of these packages ("WorksReg50", ...) in the folder.
    void linkPackages(const QStringList &packages);

    static constexpr const char *InitialPassword = "inicio";

private:
    vireo::test::TempDir m_dir;
};

// Runs fn on an attachment of the database file.
void withDatabase(const QString &path, const std::function<void(db::Database &)> &fn);
// The city hall record, so the configuration is not asked for after each login.
void configureCityHall(const QString &path);
void addUser(const QString &path, const QString &login, int level, const QString &storedPassword);

} // namespace vireo::host::test
