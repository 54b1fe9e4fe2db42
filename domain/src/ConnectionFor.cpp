/*
 * Turns a database path, the settings file and the caller's overrides into connection parameters.
 * ConnectionSettings::read loads the [DATABASE] passwords and notes whether others can read the
 * file; connectionFor then picks the user and password by account and by whether the path is
 * remote. Overrides win over the file, and a password taken from a widely readable file can
 * produce a warning.
 */
#include "vireo/domain/ConnectionFor.h"

#include "vireo/db/FbError.h"
#include "vireo/os/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vireo::domain {

namespace {
const QString kDatabase = u"DATABASE"_s;
} // namespace

ConnectionSettings ConnectionSettings::read(const QString &file)
{
    ConnectionSettings s;
    s.file = file;
    // A missing file is no error: the credentials stay empty, and the kept file name still serves
    // the message connectionFor raises.
    if (!QFileInfo::exists(file))
        return s;
    // Either bit is enough: mode 0640 sets this through the group, 0600 does not.
    s.readableByOthers = QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const os::IniFile ini(file);
    s.appPassword = ini.readString(kDatabase, u"APP_PASSWORD"_s);
    s.adminUser = ini.readString(kDatabase, u"ADMIN_USER"_s);
    s.adminPassword = ini.readString(kDatabase, u"ADMIN_PASSWORD"_s);
    return s;
}

db::ConnectionParams connectionFor(const QString &path, const ConnectionSettings &settings,
                                   const ConnectionOverrides &overrides, QString *warning)
{
    if (warning)
        warning->clear();
    db::ConnectionParams p;
    p.serverName = path;
    // Asked while serverName holds the path as given; the embedded branch later makes it absolute.
    const bool remote = p.isRemote();
    bool passwordFromSettings = false;
    if (overrides.account == ConnectionOverrides::Account::Application) {
        p.userName = overrides.userName.value_or(u"VIREO"_s);
        // Presence decides, not content: an empty override still replaces the file's password and
        // leaves passwordFromSettings false, so no warning follows.
        if (overrides.password) {
            p.password = *overrides.password;
        } else {
            p.password = settings.appPassword;
            passwordFromSettings = true;
        }
    } else if (!remote) {
        // The embedded engine checks no password; the user name owns what it creates.
        p.serverName = QFileInfo(path).absoluteFilePath();
        p.userName = overrides.userName.value_or(u"SYSDBA"_s);
        p.password = overrides.password.value_or(QString());
    } else if (overrides.userName) {
        // Another account never gets the administrator's password of the file.
        p.userName = *overrides.userName;
        // An absent password becomes an empty one, so both are refused below.
        p.password = overrides.password.value_or(QString());
        if (p.password.isEmpty())
            throw db::DbUsageError(u"Informe a senha do usuário %1 do servidor."_s.arg(p.userName));
    } else {
        p.userName = settings.adminUser;
        if (overrides.password) {
            p.password = *overrides.password;
        } else {
            p.password = settings.adminPassword;
            passwordFromSettings = true;
        }
        // Checked after the override, so a password given without ADMIN_USER in the file still
        // raises.
        if (p.userName.isEmpty() || p.password.isEmpty()) {
            throw db::DbUsageError(
                u"Informe o usuário e a senha do servidor (--usuario e --senha-stdin) ou configure "
                 "ADMIN_USER e ADMIN_PASSWORD na seção [DATABASE] de %1."_s
                    .arg(QDir::toNativeSeparators(settings.file)));
        }
    }
    // Only a server checks the password, so only then does a readable file give it away.
    if (warning && remote && passwordFromSettings && settings.readableByOthers && !p.password.isEmpty())
        *warning = u"%1 guarda uma senha e pode ser lido por outros usuários."_s
                       .arg(QDir::toNativeSeparators(settings.file));
    return p;
}

} // namespace vireo::domain
