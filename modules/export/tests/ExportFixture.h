#pragma once

#include "vireo/db/Database.h"
#include "vireo/test/TestDatabase.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vireo::exportacao::test {

// A fresh register database (current schema) with its city hall, registered as the
// application's database, and a directory for the files.
class ExportDatabase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the database of SetUp at these parameters (a file on a server, say).
    void createDatabase(const db::ConnectionParams &at);

    db::Value insert(const QString &table, const QVariantMap &values, const QString &returning = QString());
    void addOwner(const QString &id, const QVariantMap &values = {});
    // A permitted work saved at the given moment, linked to the owner; returns its key.
    int addWork(const QString &owner, const QDateTime &updated, const QVariantMap &values = {});
    void addCertificate(int work, const QString &number, const QDateTime &date, double area, const QString &type);
    QString mark(int work);

    // The files in the output directory, and the lines of one (CR LF checked).
    QStringList files() const;
    QStringList readLines(const QString &path) const;

    static QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    }

    vireo::test::TempDir dir;
    vireo::test::TempDir out;
    db::ConnectionParams params;
    db::Database db;

private:
    int m_alvara = 0;
};

} // namespace vireo::exportacao::test
