#pragma once

#include <QString>

namespace vireo::host {

// When the main window's actions are enabled: by the access level of the logged-in user
// (0 when nobody is) and whether the city hall record is configured.
class ActionRules
{
public:
    static bool enabled(const QString &action, int accessLevel, bool cityHallConfigured);
    // The submenu "Manutenção do Banco de Dados" follows both of its actions.
    static bool maintenanceMenuEnabled(int accessLevel, bool cityHallConfigured);
};

} // namespace vireo::host
