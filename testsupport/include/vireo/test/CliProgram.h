#pragma once

#include "vireo/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vireo::test {

// What a run of vireo-cli left: its exit code (-1 when it did not end in time) and its texts.
struct CliOutput
{
    int codigo = -1;
    QString out;
    QString err;
};

// Runs the build's vireo-cli (VIREO_BINARY_DIR overrides where the build is) with these
// arguments, writes input to its standard input, and waits for it.
CliOutput runCli(const QStringList &args, const QByteArray &input = {});

// The same with db closed while the program runs, and opened and registered again afterwards:
// the embedded engine opens a file in one process at a time.
CliOutput runCliDetached(db::Database &db, const QStringList &args);

} // namespace vireo::test
