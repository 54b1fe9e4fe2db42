#include "vireo/host/InstallationSettings.h"

#include "vireo/os/IniError.h"
#include "vireo/os/FileProblem.h"
#include "vireo/os/IniFile.h"

#include <QDebug>
#include <QFile>
#include <QRandomGenerator>

#include <utility>

using namespace Qt::StringLiterals;

namespace vireo::host {

namespace {

const QString kDatabase = u"DATABASE"_s;
const QString kUsers = u"USERS"_s;
const QString kAppPassword = u"APP_PASSWORD"_s;
const QString kAdminUser = u"ADMIN_USER"_s;
const QString kAdminPassword = u"ADMIN_PASSWORD"_s;
const QString kInitialPassword = u"INITIAL_PASSWORD"_s;

QString randomText(const QString &alphabet, int length)
{
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return out;
}

QString randomPassword()
{
    return randomText(u"abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s, 20);
}

QString randomWord() { return randomText(u"abcdefghijklmnopqrstuvwxyz"_s, 5); }

constexpr QFile::Permissions kOthers =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// The file holds passwords: a new one gets owner-only permissions before anything is
// written to it, an existing one that others may read is tightened first. False (with the
// reason) when it cannot be made private; later saves keep the permissions.
bool makePrivate(const QString &file, QString *why)
{
    if (!QFile::exists(file)) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw os::IniError(file, u"Não foi possível criar o arquivo %1: %2."_s.arg(
                                         file, os::describeFileProblem(file, os::FileAccess::Write, f.errorString())));
        f.close();
    }
    QFile f(file);
    if (!(f.permissions() & kOthers))
        return true;
    if (f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) && !(QFile::permissions(file) & kOthers))
        return true;
    *why = u"%1 guarda senhas e pode ser lido por outros usuários, e não foi possível restringi-lo ao "
            "dono (%2): nenhuma senha foi gravada nele."_s
               .arg(file, f.errorString());
    return false;
}

} // namespace

QString InstallationSettings::fileName(const QString &applicationDirectory)
{
    return applicationDirectory + u"Vireo.INI"_s;
}

InstallationSettings InstallationSettings::load(const QString &applicationDirectory)
{
    const QString file = fileName(applicationDirectory);
    QString why;
    const bool isPrivate = makePrivate(file, &why);
    if (!isPrivate)
        qWarning().noquote() << why;
    const os::IniFile ini(file);
    InstallationSettings s;
    bool complete = true;
    const auto read = [&](const QString &section, const QString &key, QString &value, const auto &makeDefault) {
        if (ini.valueExists(section, key)) {
            value = ini.readString(section, key);
        } else {
            value = makeDefault();
            complete = false;
        }
    };
    read(kDatabase, kAppPassword, s.databasePassword, randomPassword);
    read(kDatabase, kAdminUser, s.adminUser, [] { return u"SYSDBA"_s; });
    read(kDatabase, kAdminPassword, s.adminPassword, [] { return QString(); });
    read(kUsers, kInitialPassword, s.initialPassword, randomWord);
    if (s.initialPassword.isEmpty()) {
        // Nobody could log in with an empty password.
        s.initialPassword = randomWord();
        complete = false;
    }
    // The login window lower-cases what is typed and takes 8 characters: a password stored
    // any other way could never be typed. The typed form of the setting is what new users get.
    const QString typeable = s.initialPassword.toLower().left(8);
    if (typeable != s.initialPassword) {
        qWarning().noquote() << u"A senha inicial dos usuários em %1 é usada como se digita: em "
                                 "minúsculas e com até 8 caracteres."_s
                                    .arg(file);
        s.initialPassword = typeable;
    }
    // New secrets go only into a file nobody else reads; without one they last this run.
    if (!complete && isPrivate)
        s.save(file);
    // The sample templates shipped beside the program are the documents of a new installation.
    for (const auto &[section, sample] : {std::pair{u"TEMPLATE_ALVARA"_s, u"Alvara_Padrao.htm"_s},
                                          std::pair{u"TEMPLATE_HABITESE"_s, u"Habitese_Padrao.htm"_s}}) {
        if (!ini.valueExists(section, u"PATH"_s) && QFile::exists(applicationDirectory + sample))
            ini.writeString(section, u"PATH"_s, applicationDirectory + sample);
    }
    return s;
}

void InstallationSettings::save(const QString &file) const
{
    if (QString why; !makePrivate(file, &why))
        throw os::IniError(file, why);
    os::IniFile(file).edit([&](os::IniDocument &doc) {
        doc.writeString(kDatabase, kAppPassword, databasePassword);
        doc.writeString(kDatabase, kAdminUser, adminUser);
        doc.writeString(kDatabase, kAdminPassword, adminPassword);
        doc.writeString(kUsers, kInitialPassword, initialPassword);
    });
}

domain::ConnectionSettings InstallationSettings::connectionSettings() const
{
    domain::ConnectionSettings s;
    s.appPassword = databasePassword;
    s.adminUser = adminUser;
    s.adminPassword = adminPassword;
    return s;
}

} // namespace vireo::host
