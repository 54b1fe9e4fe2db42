#pragma once

#include <QString>

namespace vireo::updverify {

// Versions written as major.minor.release (3.2.7, or 3.2.7.0 in a version resource).
class ReleaseVersion
{
public:
    // True when both versions have the same major and minor number, so that installing the
    // new one needs no further check. An empty or malformed installed version never matches.
    static bool sameMajorAndMinor(const QString &newVersion, const QString &installedVersion);
};

} // namespace vireo::updverify
