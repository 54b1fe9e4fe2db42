#pragma once

#include "vireo/db/Database.h"
#include "vireo/db/Query.h"
#include "vireo/db/Transaction.h"
#include "vireo/test/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A fresh database file with an owner table and a works table whose key a trigger assigns.
class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override;

    void exec(const QString &sql, const std::vector<vireo::db::Value> &values = {});
    void addOwners();
    // Works 1..n (keys from the trigger), owner '111' for odd keys, '222' for even ones.
    void addWorks(int n);
    std::unique_ptr<vireo::db::Query> query(const QString &sql);
    int count(const QString &where = QString());

    vireo::test::TempDir dir;
    vireo::db::ConnectionParams params;
    vireo::db::Database db;
};
