#pragma once

#include "Arguments.h"
#include "LogFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vireo::updverify {

using namespace Qt::StringLiterals;

// The checks the installer of ZENTA asks for, reported through the log files of the
// verifier's folder and, for what blocks the installation, a message to the user.
class UpdVerifier
{
public:
    // What lies outside the verifier; the defaults are the real ones except showError,
    // which the program sets.
    struct Environment
    {
        // The verifier's own folder (logs, "updverify.ini"), ending with a separator.
        QString programDir;
        std::function<QStringList()> processNames;
        // The "firebird.conf" to edit; empty when Firebird is not installed.
        std::function<QString()> firebirdConfig;
        // A blocking condition: title and text for an error message box.
        std::function<void(const QString &title, const QString &text)> showError;
    };

    static inline const QString MessageTitle = u"Atualização do ZENTA"_s;

    explicit UpdVerifier(Environment environment);

    // The program's whole run for the arguments after its name; nothing without arguments.
    void run(const QStringList &arguments);

    void checkProcesses();
    void checkVersion(const QString &newVersion, const QString &installDir);
    void checkDatabase(const QString &newVersion, const QString &installDir);
    void configureFirebird();

private:
    void block(const QString &text);

    Environment m_env;
    LogFiles m_logs;
};

} // namespace vireo::updverify
