/*
 * Finds the database file, reads the assessments that stand in the way of an upgrade and builds
 * the texts shown to the user. The query result feeds the message, and an empty list gives an
 * empty message, which the caller takes as nothing to block.
 */
#include "ZentaDatabase.h"

#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vireo::updverify {

QString ZentaDatabase::fileIn(const QString &installDir)
{
    // Plain concatenation, so installDir must already end with a separator.
    return installDir + u"Data"_s + QDir::separator() + u"Zentabd.gdb"_s;
}

std::optional<QList<ZentaDatabase::Assessment>> ZentaDatabase::openAssessments(const QString &databaseFile,
                                                                             const QString &password)
{
    db::ConnectionParams params;
    params.serverName = databaseFile;
    params.userName = UserName;
    params.password = password;
    params.enableBcd = true;
    try {
        db::Database database = db::Database::attach(params);
        // Keeps assessments whose CS_SITUACAO is neither 0 nor 3 and whose action has CS_ACAO 00
        // and a CS_FASE other than 00, 01, 08 and 09. A null in a compared column fails the test
        // and drops the row. The select order fixes what row.at(0) and row.at(1) mean below.
        const auto rows = database.queryAll(u"SELECT ID_ACAO, TORVIK FROM APURACOES WHERE CS_SITUACAO <> '0' AND CS_SITUACAO <> '3' AND ID_ACAO IN "
            "(SELECT ID_ACAO FROM ACOES_FISCAIS WHERE CS_FASE <> '09' AND CS_FASE <> '01' AND CS_FASE <> '00' AND "
            "CS_FASE <> '08' AND CS_ACAO = '00')"_s);
        QList<Assessment> out;
        out.reserve(qsizetype(rows.size()));
        for (const auto &row : rows)
            out.append({row.at(0).toString(), row.at(1).toString()});
        return out;
    } catch (const db::FbError &e) {
        // The check is advisory: a database that cannot be read blocks nothing.
        qWarning("updverify: %s", e.what());
    } catch (const db::DbUsageError &e) {
        qWarning("updverify: %s", e.what());
    }
    return std::nullopt;
}

QString ZentaDatabase::formatTorvik(const QString &number)
{
    QString out;
    for (qsizetype i = 0; i < number.size(); ++i) {
        out += number.at(i);
        // "123456789" becomes "12.345.678-9", while "12" stays "12", because nothing follows its
        // second character.
        if (i + 1 < number.size()) {
            if (i == 1 || i == 4)
                out += u'.';
            else if (i == 7)
                out += u'-';
        }
    }
    return out;
}

QString ZentaDatabase::reopenMessage(const QList<Assessment> &assessments)
{
    QString list;
    for (const Assessment &a : assessments)
        list += u"\r\n    - PF: "_s + a.idAcao + u"  Apuração: "_s + formatTorvik(a.torvik);
    if (list.isEmpty())
        return list;
    return u"Para a instalação da nova versão é necessário reabrir as seguintes apurações parciais:\r\n\r\n"_s
        + list;
}

QString ZentaDatabase::missingDatabaseMessage(const QString &newVersion)
{
    // The lone "\r" breaks go into the log as they are; forDisplay turns them into "\n" for the
    // window.
    return u"Não encontrado o banco de dados do ZENTA.\r\rProvidencie a instalação da versão completa "_s
        + newVersion + u'.';
}

} // namespace vireo::updverify
