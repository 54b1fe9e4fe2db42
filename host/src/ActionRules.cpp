#include "vireo/host/ActionRules.h"

#include <QSet>

namespace vireo::host {

bool ActionRules::enabled(const QString &action, int accessLevel, bool cityHallConfigured)
{
    static const QSet<QString> withCityHall{QStringLiteral("actCadastro"), QStringLiteral("actWorksExport")};
    static const QSet<QString> loggedIn{QStringLiteral("actSenha"), QStringLiteral("actTabCep")};
    static const QSet<QString> administrator{QStringLiteral("actCadastraUsu"), QStringLiteral("actImportaCEP"),
                                             QStringLiteral("actBackup"), QStringLiteral("actRestore")};
    if (withCityHall.contains(action))
        return accessLevel > 0 && cityHallConfigured;
    if (loggedIn.contains(action))
        return accessLevel > 0;
    if (administrator.contains(action))
        return accessLevel == 3;
    return true;
}

bool ActionRules::maintenanceMenuEnabled(int accessLevel, bool cityHallConfigured)
{
    return enabled(QStringLiteral("actBackup"), accessLevel, cityHallConfigured)
           && enabled(QStringLiteral("actRestore"), accessLevel, cityHallConfigured);
}

} // namespace vireo::host
