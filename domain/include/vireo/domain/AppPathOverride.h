#pragma once

#include <QString>

namespace vireo::domain::VireoLib {

// Makes AppPath and GetExeDir give another folder, so tests can put a program's files
// ("Vireo.INI", "VireoNet") in a folder of their own; an empty folder restores the real one.
void setAppPathOverride(const QString &folder);

} // namespace vireo::domain::VireoLib
