#pragma once

#include "vireo/db/Database.h"
#include "vireo/test/ModalDriver.h"
#include "vireo/test/TestDatabase.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

namespace vireo::host::test {

using namespace Qt::StringLiterals;

// The modal-window script of the host's tests, with the login window's step.
class DialogScript : public vireo::test::ModalDriver
{
public:
    // Types into the login window and confirms it.
    DialogScript &login(const QString &user, const QString &password);
    DialogScript &then(Step step)
    {
        ModalDriver::then(std::move(step));
        return *this;
    }
    DialogScript &cancel()
    {
        ModalDriver::cancel();
        return *this;
    }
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
    QString createDatabase(const QString &password = u"segredo"_s, const QString &name = u"Vireo.idb"_s);
    // The test modules of these packages ("WorksReg50", ...) in the folder.
    void linkPackages(const QStringList &packages);
    // The same, from another folder of built packages.
    void linkPackages(const QStringList &packages, const QString &fromFolder);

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
