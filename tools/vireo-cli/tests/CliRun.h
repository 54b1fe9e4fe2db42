/*
 * Runs the built tool as a child process for the tests and returns its exit code and both output
 * streams as text.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built tool with the arguments, feeding it the given standard input.
inline CliRun cli(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.setProgram(QString::fromUtf8(VIREO_CLI_EXE));
    p.setArguments(args);
    p.start();
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    // Signals end of input, so a command reading standard input does not wait for more.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000));
    CliRun r;
    // A crash gives -1, distinct from the tool's own codes.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
