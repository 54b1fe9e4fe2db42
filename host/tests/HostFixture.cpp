/*
 * Prepares what the host's tests run on: a temporary program folder with its settings file, a
 * database in it, the records a test needs and the scripted login. ProgramFolder redirects the
 * application path from its construction to its destruction. The data helpers take the path
 * createDatabase returns and go through withDatabase, which opens an attachment for the one call.
 */
#include "HostFixture.h"

#include "vireo/db/Transaction.h"
#include "vireo/domain/AppPathOverride.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/host/InstallationSettings.h"
#include "vireo/host/ProgramEntry.h"
#include "vireo/host/TfrmLogin.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// The HTML view needs this before the test's application object exists.
const bool processPrepared = (vireo::host::prepareProcess(), true);
} // namespace

namespace vireo::host::test {

DialogScript &DialogScript::login(const QString &user, const QString &password)
{
    // The texts are captured by value, so the step does not depend on the caller's strings.
    return then([user, password](QWidget *w) {
        auto *login = qobject_cast<TfrmLogin *>(w);
        ASSERT_NE(login, nullptr) << w->objectName().toStdString();
        // Typed, so the fields' case rules apply.
        login->edtUsuario->clear();
        QTest::keyClicks(login->edtUsuario, user);
        QTest::keyClicks(login->edtSenha, password);
        login->confirm();
    });
}

ProgramFolder::ProgramFolder()
{
    domain::VireoLib::setAppPathOverride(m_dir.path());
    InstallationSettings s;
    s.databasePassword = u"vireo-test"_s;
    s.adminUser = u"SYSDBA"_s;
    s.initialPassword = QString::fromLatin1(InitialPassword);
    s.save(InstallationSettings::fileName(path()));
}

ProgramFolder::~ProgramFolder() { domain::VireoLib::setAppPathOverride(QString()); }

// file() appends the name as it is, so the final separator is part of the contract.
QString ProgramFolder::path() const { return QDir::toNativeSeparators(m_dir.path()) + QDir::separator(); }

QString ProgramFolder::file(const QString &name) const { return path() + name; }

QString ProgramFolder::createDatabase(const QString &password, const QString &name)
{
    // mkpath also succeeds when the folder exists, so a second database can be made beside the
    // first.
    QDir().mkpath(file(u"Data"_s));
    db::ConnectionParams params;
    params.serverName = file(u"Data"_s) + QDir::separator() + name;
    params.userName = u"SYSDBA"_s;
    // The creating attachment is closed at once: the caller gets just the path and attaches for
    // itself.
    domain::CriaBanco(params, u"ADMIN"_s, password).detach();
    return params.serverName;
}

void ProgramFolder::linkPackages(const QStringList &packages) { linkPackages(packages, QString::fromUtf8(HOST_FIXTURE_DIR)); }

void ProgramFolder::linkPackages(const QStringList &packages, const QString &fromFolder)
{
    for (const QString &p : packages) {
        const QString module = p + u".so"_s;
        // Linking fails when the name is already taken, so a package can be linked once per
        // folder. A failed assertion leaves this function, not the test that called it.
        ASSERT_TRUE(QFile::link(fromFolder + u"/"_s + module, file(module))) << module.toStdString();
    }
}

void withDatabase(const QString &path, const std::function<void(db::Database &)> &fn)
{
    db::ConnectionParams params;
    params.serverName = path;
    params.userName = u"SYSDBA"_s;
    db::Database db = db::Database::attach(params);
    // The reference is good for the length of the call, since the attachment is closed right after
    // it.
    fn(db);
    db.detach();
}

void configureCityHall(const QString &path)
{
    withDatabase(path, [](db::Database &db) {
        // Older records go first, so that exactly one city hall remains.
        db.executeCommitted(u"DELETE FROM PREFEITURA"_s);
        db.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA) VALUES (?, ?)"_s,
                            {u"12345678000195"_s, u"Prefeitura de Teste"_s});
    });
}

// The password is stored as given: the caller passes a hash or the older scrambled form, whichever
// the test is about.
void addUser(const QString &path, const QString &login, int level, const QString &storedPassword)
{
    withDatabase(path, [&](db::Database &db) {
        db.executeCommitted(
            u"INSERT INTO USUARIOS (ID_USUARIO, TX_NOME, CS_ACESSO, ID_PASS) VALUES (?, ?, ?, ?)"_s,
            {login, u"Usuário "_s + login, level, storedPassword});
    });
}

} // namespace vireo::host::test
