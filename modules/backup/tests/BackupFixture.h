#pragma once

#include "vireo/db/Database.h"
#include "vireo/test/TestDatabase.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vireo::backup::test {

// A register database (current schema) filled with the rows a copy must carry unchanged:
// accents, "&<\"", line breaks in TX_OBS, null / "" / blank CHAR, dates with milliseconds,
// certificates; generators advanced past the keys.
class BackupDatabase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new, empty register database in dir.
    db::Database novoBanco(const QString &nome);
    static db::Value insere(db::Database &db, const QString &tabela, const QVariantMap &valores);
    void preenche(db::Database &db);

    // Every row of the table as text, ordered by its key (for comparing two databases).
    static QStringList linhas(db::Database &db, const QString &tabela);
    static std::int32_t generator(db::Database &db, const QString &nome);
    static void alteraGenerator(db::Database &db, const QString &nome, std::int32_t valor);

    vireo::test::TempDir dir;
    // The program's folder as the code sees it.
    vireo::test::TempDir programa;
    db::Database db;
};

} // namespace vireo::backup::test
