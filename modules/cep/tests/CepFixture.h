#pragma once

#include "vireo/db/Database.h"
#include "vireo/test/TestDatabase.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vireo::cep::test {

// A register database with a small postal table: codes of two municipalities of Paraná and
// one of São Paulo, streets with accents, a quote and the pattern characters, and the
// program's connection registered.
class CepDatabase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The codes a statement returns, sorted.
    QStringList codigos(const QString &sql, const std::vector<db::Value> &params = {});
    // A text file in the test's folder; returns its path.
    QString arquivo(const QString &nome, const QByteArray &conteudo);
    QString dtAtuCep();

    // The fixture's rows: NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO, SG_UF,
    // ID_MUNI_PREV, ID_PAF.
    static const std::vector<QStringList> &linhas();

    vireo::test::TempDir dir;
    db::ConnectionParams params;
    db::Database db;
};

} // namespace vireo::cep::test
