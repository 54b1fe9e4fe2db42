#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vireo::updverify {

using namespace Qt::StringLiterals;

// ZENTA's database as the upgrade check sees it: the partial assessments that are still
// open and must be reopened before a release of another minor version can be installed.
class ZentaDatabase
{
public:
    struct Assessment
    {
        QString idAcao; // ID_ACAO
        QString torvik; // TORVIK
    };

    static inline const QString UserName = u"ZENTA_APP"_s;

    // "Data" + separator + "Zentabd.gdb" inside the installation folder.
    static QString fileIn(const QString &installDir);

    // The open assessments, in the order the database returns them; nothing when the
    // database cannot be opened or queried.
    static std::optional<QList<Assessment>> openAssessments(const QString &databaseFile, const QString &password);

    // NN.NNN.NNN-N: "." after the second and fifth characters, "-" after the eighth, each
    // only where more characters follow.
    static QString formatTorvik(const QString &number);
    // The message listing the assessments; empty when there are none.
    static QString reopenMessage(const QList<Assessment> &assessments);
    // The message for a missing database file.
    static QString missingDatabaseMessage(const QString &newVersion);
};

} // namespace vireo::updverify
