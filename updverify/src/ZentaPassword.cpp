/*
 * Recovers the database password from its hexadecimal form in the settings file and offers the
 * matching conversion for producing that form. Both directions go through Cript with the database
 * user name, so changing UserName makes stored values unreadable.
 */
#include "ZentaPassword.h"

#include "ZentaDatabase.h"

#include "vireo/domain/Paths.h"
#include "vireo/os/IniError.h"
#include "vireo/os/IniFile.h"

#include <QByteArray>

namespace vireo::updverify {

QString ZentaPassword::read(const QString &folder)
{
    const QString file = folder + SettingsFile;
    QString stored;
    try {
        stored = vireo::os::IniFile(file).readString(Section, Key).trimmed();
    } catch (const vireo::os::IniError &e) {
        qWarning("updverify: %s", qPrintable(e.message()));
        return QString();
    }
    const QByteArray hex = stored.toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    // fromHex skips characters that aren't hexadecimal, so the bytes are converted back and
    // compared: "4X5Y" decodes to 45, which differs from the input and is rejected.
    if (stored.isEmpty() || hex.size() % 2 != 0 || bytes.toHex() != hex.toLower()) {
        qWarning("updverify: no valid [%s] %s in %s", qPrintable(Section), qPrintable(Key), qPrintable(file));
        return QString();
    }
    // Byte for byte, as the scrambled constant was made.
    return VireoLib::Cript(ZentaDatabase::UserName, QString::fromLatin1(bytes));
}

QString ZentaPassword::scramble(const QString &password)
{
    return QString::fromLatin1(VireoLib::Cript(ZentaDatabase::UserName, password).toLatin1().toHex().toUpper());
}

} // namespace vireo::updverify
