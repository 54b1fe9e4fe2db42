#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vireo::updverify {

// Firebird's configuration file "firebird.conf" and the one setting ZENTA needs in it:
// ExternalFileAccess = Full.
class FirebirdConfig
{
public:
    // Where Debian, other distributions and Firebird's own installer put it.
    static QStringList standardDirectories();

    // The first of the FIREBIRD variable's folder (when set) and the folders given that holds
    // "firebird.conf"; empty when none does.
    static QString find(const QString &firebirdVariable, const QStringList &directories);
#ifdef Q_OS_WIN
    // The default instance's folder from the registry (Firebird's instances key under
    // HKLM\SOFTWARE), with "firebird.conf"; empty when there is none.
    static QString findInRegistry();
#endif
    // The file installed on this machine: the registry on Windows, else the FIREBIRD variable
    // and the standard folders.
    static QString findInstalled();

    // The text with the first ExternalFileAccess line that is commented out or not Full set to
    // "ExternalFileAccess = Full"; nothing when no line needs it. Lines already set to Full
    // are passed over. Line ends are kept.
    static std::optional<QByteArray> withFullExternalFileAccess(const QByteArray &text);

    // Rewrites the file (atomically, keeping its owner and permissions) when a line needs it.
    // True when the file was written; false when nothing had to change or it could not be
    // read or written.
    static bool enableFullExternalFileAccess(const QString &confFile);
};

} // namespace vireo::updverify
