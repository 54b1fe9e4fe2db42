/*
 * Loads the version strings, the modification time and the size of a file as soon as its name is
 * set. setFileName calls readFile, which gets the version block, parses it and copies the strings
 * of the first translation into m_info. Time and size come last, so a file without a readable
 * version block keeps the defaults for them as well.
 */
#include "qor/QorFileVersion.h"

#include "qor/VersionResource.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace qor {

QorFileVersion::QorFileVersion(QObject *owner) : QObject(owner) { setDefaults(); }

QorFileVersion::QorFileVersion(QObject *owner, const QString &fileName) : QObject(owner)
{
    setFileName(fileName);
}

void QorFileVersion::setDefaults()
{
    m_info = TVersionInfo();
    m_fileSize = 0;
}

void QorFileVersion::setFileName(const QString &fileName)
{
    m_fileName = fileName.trimmed();
    // A name of blanks only resets the data without reading anything.
    if (m_fileName.isEmpty()) {
        setDefaults();
        return;
    }
    readFile();
    const TVersionInfo &i = m_info;
    const bool allEmpty = i.CompanyName.isEmpty() && i.FileDescription.isEmpty() && i.FileVersion.isEmpty()
        && i.InternalName.isEmpty() && i.LegalCopyright.isEmpty() && i.LegalTradeMarks.isEmpty()
        && i.OriginalFileName.isEmpty() && i.ProductName.isEmpty() && i.ProductVersion.isEmpty()
        && i.Comments.isEmpty() && i.FileAge.isEmpty();
    if (allEmpty && m_fileSize == 0)
        setDefaults();
}

void QorFileVersion::readFile()
{
    // Reset first, so that an early return does not leave values of the previous file.
    setDefaults();
    const std::optional<QByteArray> block = VersionResource::readBlock(m_fileName);
    if (!block)
        return;
    const std::optional<VersionResource> resource = VersionResource::parse(*block);
    if (!resource || resource->translations().isEmpty())
        return;

    const QString table = resource->translations().first().tableName();
    // Maps each key in the resource to the member it fills. The key is the spelling used for the
    // lookup and can differ from the member, as with OriginalFilename and OriginalFileName.
    const std::pair<const char *, QString TVersionInfo::*> keys[] = {
        {"CompanyName", &TVersionInfo::CompanyName},
        {"FileDescription", &TVersionInfo::FileDescription},
        {"FileVersion", &TVersionInfo::FileVersion},
        {"InternalName", &TVersionInfo::InternalName},
        {"LegalCopyright", &TVersionInfo::LegalCopyright},
        {"LegalTradeMarks", &TVersionInfo::LegalTradeMarks},
        {"OriginalFilename", &TVersionInfo::OriginalFileName},
        {"ProductName", &TVersionInfo::ProductName},
        {"ProductVersion", &TVersionInfo::ProductVersion},
        {"Comments", &TVersionInfo::Comments},
    };
    for (const auto &[key, field] : keys) {
        const std::optional<QString> value = resource->value(table, QString::fromLatin1(key));
        // A missing or empty string leaves the default in place.
        if (value && !value->isEmpty())
            m_info.*field = *value;
    }

    const QFileInfo info(m_fileName);
    const QDateTime lastWrite = info.lastModified();
    // Without a valid time the size is not read either and stays 0.
    if (!lastWrite.isValid())
        return;
    m_info.FileAge = formatFileAge(lastWrite);
    QFile file(m_fileName);
    if (file.open(QIODevice::ReadOnly))
        m_fileSize = quint32(file.size());
}

QString QorFileVersion::formatFileAge(const QDateTime &lastWrite)
{
    const QDateTime local = lastWrite.toLocalTime();
    const QTime t = local.time();
    // Clears the lowest bit of the seconds, giving the two-second steps of DOS file times:
    // 12:30:47 becomes 12:30:46. Milliseconds are dropped.
    const QDateTime dos(local.date(), QTime(t.hour(), t.minute(), t.second() & ~1));
    // The program's own date format, whatever the system's locale says.
    return dos.toString(u"dd/MM/yyyy hh:mm:ss"_s);
}

} // namespace qor
