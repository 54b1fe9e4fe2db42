/*
 * Finds the version numbers in the running program's own binary and turns them into text.
 * VersionInfo joins the two steps, and a version that cannot be read comes out as asterisks.
 */
#include "qor/VersionNumber.h"

#include <QCoreApplication>
#include <QFile>

using namespace Qt::StringLiterals;

namespace qor {

QString VersionNumberText(const std::optional<FixedFileInfo> &fixed, int parts)
{
    if (parts < 1 || parts > 4)
        return QString();
    if (!fixed)
        return parts == 1 ? u"*."_s : u"*."_s + QString(parts - 1, u'*');
    const quint32 major = fixed->fileVersionMS >> 16;
    const quint32 minor = fixed->fileVersionMS & 0xFFFF;
    const quint32 build = fixed->fileVersionLS >> 16;
    const quint32 release = fixed->fileVersionLS & 0xFFFF;
    QString text = QString::number(major);
    if (parts >= 2)
        text += u'.' + QString::number(minor);
    if (parts >= 3)
        text += QString::number(build);
    if (parts >= 4)
        text += QString::number(release);
    return text;
}

std::optional<FixedFileInfo> OwnFixedFileInfo()
{
    // /proc/self/exe is the running image even when an update has replaced the file.
    QString self = u"/proc/self/exe"_s;
    if (!QFile::exists(self)) {
        // Without /proc the path comes from Qt, which needs an application object to work it out.
        if (!QCoreApplication::instance())
            return std::nullopt;
        self = QCoreApplication::applicationFilePath();
    }
    const std::optional<QByteArray> block = VersionResource::readBlock(self);
    if (!block)
        return std::nullopt;
    const std::optional<VersionResource> resource = VersionResource::parse(*block);
    if (!resource)
        return std::nullopt;
    return resource->fixedInfo();
}

QString VersionInfo(int parts) { return VersionNumberText(OwnFixedFileInfo(), parts); }

} // namespace qor
