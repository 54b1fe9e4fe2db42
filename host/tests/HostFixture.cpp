#include "HostFixture.h"

#include "vireo/db/Transaction.h"
#include "vireo/domain/AppPathOverride.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/host/InstallationSettings.h"
#include "vireo/host/ProgramEntry.h"
#include "vireo/host/TfrmLogin.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMetaObject>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The HTML view needs this before the test's application object exists.
const bool processPrepared = (vireo::host::prepareProcess(), true);
} // namespace

namespace vireo::host::test {

DialogScript::DialogScript()
{
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start(10);
}

DialogScript &DialogScript::then(Step step)
{
    m_steps.push_back(std::move(step));
    return *this;
}

DialogScript &DialogScript::login(const QString &user, const QString &password)
{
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

DialogScript &DialogScript::cancel()
{
    return then([](QWidget *w) {
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    });
}

void DialogScript::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        m_last = nullptr;
        return;
    }
    if (modal == m_last)
        return;
    m_last = modal;
    // The same window shown again counts as a new appearance.
    modal->installEventFilter(this);
    m_seen << modal->objectName();
    Step step;
    if (m_steps.empty()) {
        ++m_unexpected;
        step = [](QWidget *w) {
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
        };
    } else {
        step = std::move(m_steps.front());
        m_steps.pop_front();
    }
    QPointer<QWidget> target = modal;
    // Outside the timer's slot: a nested exec() there would hang.
    QMetaObject::invokeMethod(
        this,
        [target, step] {
            if (target && target->isVisible())
                step(target);
        },
        Qt::QueuedConnection);
}

bool DialogScript::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == m_last) {
        watched->removeEventFilter(this);
        m_last = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

ProgramFolder::ProgramFolder()
{
    domain::VireoLib::setAppPathOverride(m_dir.path());
    InstallationSettings s;
    s.databasePassword = QStringLiteral("vireo-test");
    s.adminUser = QStringLiteral("SYSDBA");
    s.initialPassword = QString::fromLatin1(InitialPassword);
    s.save(InstallationSettings::fileName(path()));
}

ProgramFolder::~ProgramFolder() { domain::VireoLib::setAppPathOverride(QString()); }

QString ProgramFolder::path() const { return QDir::toNativeSeparators(m_dir.path()) + QDir::separator(); }

QString ProgramFolder::file(const QString &name) const { return path() + name; }

QString ProgramFolder::createDatabase(const QString &password, const QString &name)
{
    QDir().mkpath(file(QStringLiteral("Data")));
    db::ConnectionParams params;
    params.serverName = file(QStringLiteral("Data")) + QDir::separator() + name;
    params.userName = QStringLiteral("SYSDBA");
    domain::CriaBanco(params, QStringLiteral("ADMIN"), password).detach();
    return params.serverName;
}

void ProgramFolder::linkPackages(const QStringList &packages)
{
    for (const QString &p : packages) {
        const QString module = p + QStringLiteral(".so");
        ASSERT_TRUE(QFile::link(QStringLiteral(HOST_FIXTURE_DIR) + QStringLiteral("/") + module, file(module)))
            << module.toStdString();
    }
}

void withDatabase(const QString &path, const std::function<void(db::Database &)> &fn)
{
    db::ConnectionParams params;
    params.serverName = path;
    params.userName = QStringLiteral("SYSDBA");
    db::Database db = db::Database::attach(params);
    fn(db);
    db.detach();
}

void configureCityHall(const QString &path)
{
    withDatabase(path, [](db::Database &db) {
        db.executeCommitted(QStringLiteral("DELETE FROM PREFEITURA"));
        db.executeCommitted(QStringLiteral("INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA) VALUES (?, ?)"),
                            {QStringLiteral("12345678000195"), QStringLiteral("Prefeitura de Teste")});
    });
}

void addUser(const QString &path, const QString &login, int level, const QString &storedPassword)
{
    withDatabase(path, [&](db::Database &db) {
        db.executeCommitted(
            QStringLiteral("INSERT INTO USUARIOS (ID_USUARIO, TX_NOME, CS_ACESSO, ID_PASS) VALUES (?, ?, ?, ?)"),
            {login, QStringLiteral("Usuário ") + login, level, storedPassword});
    });
}

} // namespace vireo::host::test
