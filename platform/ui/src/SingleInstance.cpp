#include "vireo/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {

// What tells one desktop of a user from another.
QString desktopSession()
{
    QStringList parts;
    for (const char *name : {"XDG_SESSION_ID", "WAYLAND_DISPLAY", "DISPLAY", "SESSIONNAME"})
        parts.append(qEnvironmentVariable(name));
    return parts.join(u'|');
}

#ifdef Q_OS_UNIX
bool ownedPrivateDir(const QByteArray &path, bool tighten)
{
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return tighten && chmod(path.constData(), 0700) == 0;
}

// The user's runtime directory when it is private, else a directory of ours in the temporary
// folder; empty when neither can be had (a directory of that name belongs to someone else).
QString privateDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && ownedPrivateDir(runtime, false))
        return QFile::decodeName(runtime);
    const QByteArray ours = QFile::encodeName(QDir::tempPath() + u"/vireo-"_s + QString::number(geteuid()));
    if (mkdir(ours.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return ownedPrivateDir(ours, true) ? QFile::decodeName(ours) : QString();
}
#endif

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    const QString user = QString::number(geteuid());
#else
    const QString user = qEnvironmentVariable("USERDOMAIN") + u'\\' + qEnvironmentVariable("USERNAME");
#endif
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash((key + u'|' + user + u'|' + desktopSession()).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16));
#ifdef Q_OS_UNIX
    const QString dir = privateDirectory();
    if (dir.isEmpty()) {
        qWarning("Sem pasta particular para o controle de instância única: o programa abre sem ele.");
        m_first = true;
        return;
    }
    m_name = dir + u'/' + key + u'-' + id;
    // A socket that is not ours (the directory was open to others once) is never asked.
    struct stat st {};
    const QByteArray path = QFile::encodeName(m_name);
    if (lstat(path.constData(), &st) == 0 && st.st_uid != geteuid())
        unlink(path.constData());
#else
    m_name = key + u'-' + id;
#endif

    if (askRunning())
        return;
    // Nobody answers: a socket left by a crashed instance is stale.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_name)) {
        serve();
        m_first = true;
        return;
    }
    // Another start won the race to listen.
    if (askRunning())
        return;
    qWarning("Controle de instância única indisponível (%s): o programa abre sem ele.",
             qPrintable(m_server->errorString()));
    delete m_server;
    m_server = nullptr;
    m_name.clear();
    m_first = true;
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askRunning()
{
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (!probe.waitForConnected(500))
        return false;
    probe.write("activate\n");
    probe.waitForBytesWritten(500);
    probe.disconnectFromServer();
    m_first = false;
    return true;
}

void SingleInstance::serve()
{
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().startsWith("activate"))
                    emit activationRequested();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

} // namespace vireo::ui
