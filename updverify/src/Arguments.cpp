#include "Arguments.h"

#include "vireo/domain/Paths.h"

namespace vireo::updverify {

std::optional<Arguments> Arguments::parse(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return std::nullopt;
    Arguments a;
    a.modeText = arguments.at(0).trimmed();
    if (a.modeText == QStringLiteral("BD"))
        a.mode = Mode::Processes;
    else if (a.modeText == QStringLiteral("FB"))
        a.mode = Mode::Firebird;
    else
        a.mode = Mode::Upgrade;
    QString dir = arguments.value(1);
    dir.remove(u'"');
    a.installDir = VireoLib::BarDir(dir);
    return a;
}

} // namespace vireo::updverify
