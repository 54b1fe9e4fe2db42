#include "vireo/host/StartupRules.h"

#include "vireo/domain/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace vireo::host::StartupRules {

QString findDatabaseFile(const QString &applicationDirectory)
{
    const QString data = applicationDirectory + QStringLiteral("Data") + QDir::separator();
    for (const QString &name : {QStringLiteral("Vireo.idb"), QStringLiteral("Vireo.gdb")}) {
        if (QFileInfo::exists(data + name))
            return data + name;
    }
    return QString();
}

QString controlDirectory(const QString &applicationDirectory)
{
#ifdef Q_OS_WIN
    return applicationDirectory.left(3) + QStringLiteral("VireoTemp");
#else
    Q_UNUSED(applicationDirectory);
    return QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator() + QStringLiteral("VireoTemp");
#endif
}

QString createControlDirectory(const QString &directory)
{
    if (QFileInfo(directory).isDir() || QDir().mkpath(directory))
        return QString();
    return QStringLiteral("Não foi possível criar o Diretório ") + directory + QStringLiteral(". Verifique!");
}

QString databasePanel(const QString &databasePath) { return QStringLiteral(" BD: ") + databasePath; }

QString connectedDatabasePanel(const QString &databasePath)
{
    if (domain::VireoLib::ELocal(databasePath))
        return QStringLiteral(" BD: Local");
    return QStringLiteral(" BD: ") + databasePath.section(u':', 0, 0).toUpper();
}

QString userPanel(const QString &login) { return QStringLiteral(" Usuário conectado: ") + login; }

QString cepPanel(const QString &updateDate) { return QStringLiteral(" Tabela CEP atualizada em: ") + updateDate; }

db::FormatSettings regionalSettings(db::FormatSettings base)
{
    // The program's pictures write the year as "yyyy" whatever letters the system's own
    // pattern uses for it (Portuguese systems may say "aaaa").
    base.dateSeparator = u'/';
    base.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    return base;
}

QString applicationTitle() { return QStringLiteral("Sistema Vireo Módulo Prefeitura - VireoPref"); }

QString versionedCaption(const QString &fileVersion) { return applicationTitle() + QStringLiteral(" v") + fileVersion; }

} // namespace vireo::host::StartupRules
