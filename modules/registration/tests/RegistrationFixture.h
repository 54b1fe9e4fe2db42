#pragma once

#include "vireo/db/Database.h"
#include "vireo/test/TestDatabase.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vireo::registration::test {

using namespace Qt::StringLiterals;

// A fresh register database (current schema, code lists, the postal sample and a few postal
// codes of its own) registered as the program's database, with its city hall.
class RegistrationDatabase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    db::Value insert(const QString &table, const QVariantMap &values, const QString &returning = QString());
    void addOwner(const QString &id, const QVariantMap &values = {});
    // A work saved on the given day, linked to the owner; returns its key.
    int addWork(const QString &owner, const QDate &updated, const QVariantMap &values = {});
    int addCertificate(int work, const QString &number, double area = 50.0);

    // Postal codes of the fixture: a street, one whose street is its district, and one of a
    // municipality the register does not know.
    static QString cepRua() { return u"01234567"_s; }
    static QString cepBairro() { return u"01234500"_s; }
    static QString cepSemMunicipio() { return u"09999999"_s; }
    static QString municipioPrefeitura() { return u"41250"_s; }

    vireo::test::TempDir dir;
    db::ConnectionParams params;
    db::Database db;
};

} // namespace vireo::registration::test
