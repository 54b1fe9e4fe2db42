/*
 * Starts vireo-cli as a child process and collects its exit code and texts, if asked with the
 * caller's database closed meanwhile and attached again.
 */
#include "vireo/test/CliProgram.h"

#include "vireo/db/Session.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace vireo::test {

CliOutput runCli(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(qEnvironmentVariable("VIREO_BINARY_DIR", QString::fromUtf8(VIREO_BINARY_DIR_DEFAULT))
                + u"/bin/vireo-cli"_s,
            args);
    if (!input.isEmpty())
        p.write(input);
    // Input ends once the queued bytes are written; a program that reads to the end would
    // otherwise wait for more.
    p.closeWriteChannel();
    CliOutput s;
    // Generous: the suite runs with every core busy.
    if (p.waitForFinished(300000)) {
        s.codigo = p.exitCode();
        s.out = QString::fromUtf8(p.readAllStandardOutput());
        s.err = QString::fromUtf8(p.readAllStandardError());
    }
    return s;
}

CliOutput runCliDetached(db::Database &db, const QStringList &args)
{
    // Copied before the detach, because attaching again needs them.
    const db::ConnectionParams params = db.params();
    db::Session::unregisterDatabase(db);
    db.detach();
    CliOutput s = runCli(args);
    db = db::Database::attach(params);
    db::Session::registerDatabase(db);
    return s;
}

} // namespace vireo::test
