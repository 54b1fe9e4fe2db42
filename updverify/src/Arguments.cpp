/*
 * Reduces the installer's argument list to a mode, the raw first argument and a cleaned folder; BD
 * and FB match only in that exact case.
 */
#include "Arguments.h"

#include "vireo/domain/Paths.h"

using namespace Qt::StringLiterals;

namespace vireo::updverify {

std::optional<Arguments> Arguments::parse(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return std::nullopt;
    Arguments a;
    a.modeText = arguments.at(0).trimmed();
    if (a.modeText == u"BD"_s)
        a.mode = Mode::Processes;
    else if (a.modeText == u"FB"_s)
        a.mode = Mode::Firebird;
    else
        a.mode = Mode::Upgrade;
    // A missing second argument gives an empty string here, where at(1) would assert.
    QString dir = arguments.value(1);
    dir.remove(u'"');
    a.installDir = VireoLib::BarDir(dir);
    return a;
}

} // namespace vireo::updverify
