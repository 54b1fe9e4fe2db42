#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vireo::updverify {

// The installer's command line: a mode and ZENTA's installation folder.
struct Arguments
{
    enum class Mode {
        Processes, // "BD": which database servers are running
        Firebird,  // "FB": open Firebird's external file access
        Upgrade,   // anything else: the version about to be installed
    };

    Mode mode = Mode::Upgrade;
    // The first argument without its surrounding blanks (for Upgrade, the new version).
    QString modeText;
    // Without double quotes and with a final separator.
    QString installDir;

    // The arguments after the program's name; nothing when there are none.
    static std::optional<Arguments> parse(const QStringList &arguments);
};

} // namespace vireo::updverify
