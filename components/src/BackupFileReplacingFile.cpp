#include "BackupFileReplacingFile.h"
#include "vireo/ProcessAlive.h"

#include "vireo/os/FileProblem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace qor::detail {

namespace {

// "<target>.vireo-tmp-<process>-<random>": the process id tells a temporary of a restore
// still running from one left by a process that died.
const QString kMarker = u".vireo-tmp-"_s;

// Removes the temporaries that killed restores left in the directory, once per process.
void removeStaleTemporaries(const QString &directory)
{
    static QMutex mutex;
    static QSet<QString> swept;
    const QMutexLocker lock(&mutex);
    if (swept.contains(directory))
        return;
    swept.insert(directory);
    static const QRegularExpression ours(QRegularExpression::escape(kMarker) + u"(\\d+)-[0-9a-f]{6}$"_s);
    const QDir dir(directory);
    for (const QString &name : dir.entryList({u'*' + kMarker + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = ours.match(name);
        if (m.hasMatch() && !vireo::processAlive(m.captured(1).toLongLong()))
            QFile::remove(dir.filePath(name));
    }
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target) : m_target(target) {}

ReplacingFile::~ReplacingFile()
{
    if (!m_placed && !m_file.fileName().isEmpty()) {
        m_file.close();
        m_file.remove();
    }
}

bool ReplacingFile::open()
{
    const QFileInfo target(m_target);
    if (target.isDir()) {
        m_failure = u"criar %1: é uma pasta"_s.arg(m_target);
        return false;
    }
    if (target.exists() && !target.isWritable()) {
        m_failure = u"gravar %1: sem permissão de escrita"_s.arg(m_target);
        return false;
    }
    removeStaleTemporaries(target.absolutePath());
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_file.setFileName(m_target + kMarker + QString::number(QCoreApplication::applicationPid()) + u'-' +
                           u"%1"_s.arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0')));
        // NewOnly never takes over a file that is already there; the mode is the process's default.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (target.exists())
                m_file.setPermissions(target.permissions());
            return true;
        }
        if (!m_file.exists())
            break;
    }
    // The target, not the hidden temporary, is what the user chose.
    m_failure = u"criar %1: %2"_s.arg(
        m_target, vireo::os::describeFileProblem(m_target, vireo::os::FileAccess::Write, m_file.errorString()));
    m_file.setFileName(QString());
    return false;
}

bool ReplacingFile::finish(const QDateTime &modified, bool sync)
{
    if (!m_file.isOpen())
        return false;
    if (!m_file.flush()) {
        m_failure = u"gravar %1: %2"_s.arg(m_target, m_file.errorString());
        return false;
    }
#ifdef Q_OS_UNIX
    if (sync && ::fsync(m_file.handle()) != 0) {
        m_failure = u"gravar %1: %2"_s.arg(m_target, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
#else
    Q_UNUSED(sync);
#endif
    if (modified.isValid())
        m_file.setFileTime(modified, QFileDevice::FileModificationTime);
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        m_failure = u"gravar %1: %2"_s.arg(m_target, m_file.errorString());
        return false;
    }
    return true;
}

bool ReplacingFile::place()
{
    if (m_file.isOpen() || m_file.fileName().isEmpty())
        return false;
    // No sync to disk here: rename replaces the target in one step, and a restore that
    // is cut short by a crash is repeated from the archive.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(m_file.fileName().toStdU16String()),
                            std::filesystem::path(m_target.toStdU16String()), ec);
    if (ec) {
        m_failure = u"renomear %1 para %2: %3"_s.arg(m_file.fileName(), m_target, QString::fromStdString(ec.message()));
        return false;
    }
    m_placed = true;
    return true;
}

} // namespace qor::detail
