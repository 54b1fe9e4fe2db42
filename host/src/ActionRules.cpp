/*
 * Decides from the access level and the city-hall setting whether an action may be used. The
 * action's name is looked up in three sets in turn, and the first set holding it gives the
 * condition.
 */
#include "vireo/host/ActionRules.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vireo::host {

bool ActionRules::enabled(const QString &action, int accessLevel, bool cityHallConfigured)
{
    static const QSet<QString> withCityHall{u"actCadastro"_s, u"actWorksExport"_s};
    static const QSet<QString> loggedIn{u"actSenha"_s, u"actTabCep"_s};
    static const QSet<QString> administrator{u"actCadastraUsu"_s, u"actImportaCEP"_s,
                                             u"actBackup"_s, u"actRestore"_s};
    if (withCityHall.contains(action))
        return accessLevel > 0 && cityHallConfigured;
    if (loggedIn.contains(action))
        return accessLevel > 0;
    if (administrator.contains(action))
        return accessLevel == 3;
    // A name found in none of the sets is enabled even at level 0, so a restricted action has to
    // be listed above.
    return true;
}

bool ActionRules::maintenanceMenuEnabled(int accessLevel, bool cityHallConfigured)
{
    return enabled(u"actBackup"_s, accessLevel, cityHallConfigured)
           && enabled(u"actRestore"_s, accessLevel, cityHallConfigured);
}

} // namespace vireo::host
