#pragma once

#include "vireo/db/Database.h"
#include "vireo/db/Session.h"
#include "vireo/test/TestDatabase.h"

#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vireo::domain::test {

// A fresh, empty register database file of the current version (or of the version-1 base),
// registered as the application's database for the helpers.
class RegisterDatabase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Drops the database made by SetUp and makes a version-1 base instead.
    void recreateAsVersion1();

    // INSERT of the given columns; returns the value of the returning column, if any.
    db::Value insert(const QString &table, const QVariantMap &values, const QString &returning = QString());
    // An owner, a completed work and the link between them; returns the work's key.
    int addWorkWithOwner(const QString &owner, const QVariantMap &work = {});
    int addCertificate(int work, const QString &number, const QString &type);

    vireo::test::TempDir dir;
    db::ConnectionParams params;
    db::Database db;
};

} // namespace vireo::domain::test
