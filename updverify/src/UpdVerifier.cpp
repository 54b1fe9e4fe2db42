/*
 * Runs the checks for one command line and leaves their results in the log files. An upgrade first
 * looks for running servers, then compares versions; only when major or minor differ does it go on
 * to the database, where a missing file or open assessments block the installation. The process
 * list, configuration lookup and message box come in through the environment, so they can be
 * replaced.
 */
#include "UpdVerifier.h"

#include "FirebirdConfig.h"
#include "ProcessList.h"
#include "ReleaseVersion.h"
#include "ZentaDatabase.h"
#include "ZentaPassword.h"

#include "qor/QorFileVersion.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vireo::updverify {

// m_logs reads the folder from m_env, not from the moved-from parameter. This relies on m_env
// being declared before m_logs.
UpdVerifier::UpdVerifier(Environment environment)
    : m_env(std::move(environment)), m_logs(m_env.programDir)
{
    if (!m_env.processNames)
        m_env.processNames = &ProcessList::snapshot;
    if (!m_env.firebirdConfig)
        m_env.firebirdConfig = &FirebirdConfig::findInstalled;
}

void UpdVerifier::run(const QStringList &arguments)
{
    const std::optional<Arguments> args = Arguments::parse(arguments);
    if (!args)
        return;
    // Cleared only once there are arguments; a call without them leaves the files of an earlier
    // run in place.
    m_logs.clear();
    switch (args->mode) {
    case Arguments::Mode::Processes:
        checkProcesses();
        break;
    case Arguments::Mode::Firebird:
        configureFirebird();
        break;
    case Arguments::Mode::Upgrade:
        checkProcesses();
        checkVersion(args->modeText, args->installDir);
        break;
    }
}

void UpdVerifier::checkProcesses()
{
    const QStringList names = m_env.processNames();
    if (ProcessList::contains(names, u"IBGUARD.EXE"_s))
        m_logs.write(LogFiles::InterBase, u"Interbase Rodando"_s);
    if (ProcessList::contains(names, u"FBGUARD.EXE"_s))
        m_logs.write(LogFiles::Firebird, u"Firebird Rodando"_s);
}

void UpdVerifier::checkVersion(const QString &newVersion, const QString &installDir)
{
    const qor::QorFileVersion reader(nullptr, installDir + u"Zenta.exe"_s);
    const qor::TVersionInfo installed = reader.versionInfo();
    // An installed version that comes back empty doesn't match, so the database check still runs.
    if (ReleaseVersion::sameMajorAndMinor(newVersion, installed.FileVersion))
        return;
    checkDatabase(newVersion, installDir);
}

void UpdVerifier::checkDatabase(const QString &newVersion, const QString &installDir)
{
    const QString file = ZentaDatabase::fileIn(installDir);
    if (!QFileInfo(file).isFile()) {
        block(ZentaDatabase::missingDatabaseMessage(newVersion));
        return;
    }
    const auto assessments = ZentaDatabase::openAssessments(file, ZentaPassword::read(m_env.programDir));
    // No value means the database could not be read, which does not block; neither does an empty
    // list, whose message is empty.
    if (!assessments)
        return;
    const QString message = ZentaDatabase::reopenMessage(*assessments);
    if (!message.isEmpty())
        block(message);
}

void UpdVerifier::configureFirebird()
{
    const QString conf = m_env.firebirdConfig();
    if (!conf.isEmpty())
        FirebirdConfig::enableFullExternalFileAccess(conf);
}

void UpdVerifier::block(const QString &text)
{
    // The file first: the installer must learn of the block even if no message can be shown.
    m_logs.write(LogFiles::Blocked, text);
    // showError has no default, and calling an empty std::function would throw.
    if (m_env.showError)
        m_env.showError(MessageTitle, text);
}

} // namespace vireo::updverify
