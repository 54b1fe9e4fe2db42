#include "ReleaseVersion.h"

#include <QStringList>

namespace vireo::updverify {

bool ReleaseVersion::sameMajorAndMinor(const QString &newVersion, const QString &installedVersion)
{
    // Whole numbers, not single characters: 3.12 is not 3.1, and 12.0 is not 1.2.
    const QStringList a = newVersion.trimmed().split(u'.');
    const QStringList b = installedVersion.trimmed().split(u'.');
    if (a.size() < 2 || b.size() < 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        const QString x = a.at(i).trimmed();
        if (x.isEmpty() || x != b.at(i).trimmed())
            return false;
    }
    return true;
}

} // namespace vireo::updverify
