#include "BackupFileReplacingFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace qor::detail {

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
    if (target.isDir() || (target.exists() && !target.isWritable()))
        return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_file.setFileName(m_target + u".%1"_s.arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0')));
        // NewOnly never takes over a file that is already there; the mode is the process's default.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (target.exists())
                m_file.setPermissions(target.permissions());
            return true;
        }
        if (!m_file.exists())
            break;
    }
    m_file.setFileName(QString());
    return false;
}

bool ReplacingFile::commit(const QDateTime &modified)
{
    if (!m_file.isOpen() || !m_file.flush())
        return false;
    if (modified.isValid())
        m_file.setFileTime(modified, QFileDevice::FileModificationTime);
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return false;
    // No sync to disk here: rename replaces the target in one step, and a restore that
    // is cut short by a crash is repeated from the archive.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(m_file.fileName().toStdU16String()),
                            std::filesystem::path(m_target.toStdU16String()), ec);
    if (ec)
        return false;
    m_placed = true;
    return true;
}

} // namespace qor::detail
