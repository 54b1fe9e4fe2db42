/*
 * Checks that parseNamedParameters replaces :name with ? outside quotes and comments, leaves the
 * rest of the SQL as it was, and reports the names found.
 */
#include "vireo/db/Statement.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vireo::db::parseNamedParameters;

TEST(ParseNamedParameters, MarksAndQuotes)
{
    struct Case
    {
        const char *in;
        const char *sql;
        // One entry for each placeholder, in order and in upper case. Repeated names stay
        // repeated, so :A, :A gives two entries, and a plain ? gives an empty name.
        QStringList marks;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b", "SELECT * FROM T WHERE A = ? AND B = ?", {u"A"_s, u"B"_s}},
        {"UPDATE T SET X = :X WHERE K = :OLD_K", "UPDATE T SET X = ? WHERE K = ?", {u"X"_s, u"OLD_K"_s}},
        {"SELECT ':NOT' , \"a:b\" FROM T WHERE X = ?", "SELECT ':NOT' , \"a:b\" FROM T WHERE X = ?", {u""_s}},
        {"SELECT 'it''s :X' FROM T -- :Y\nWHERE Z = :Z /* :W */", "SELECT 'it''s :X' FROM T -- :Y\nWHERE Z = ? /* :W */", {u"Z"_s}},
        {"INSERT INTO T VALUES (:A, :A)", "INSERT INTO T VALUES (?, ?)", {u"A"_s, u"A"_s}},
        {"SELECT 1 FROM T WHERE D = '10:30'", "SELECT 1 FROM T WHERE D = '10:30'", {}},
    };
    for (const auto &c : cases) {
        const auto r = parseNamedParameters(QString::fromUtf8(c.in));
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sql)) << c.in;
        EXPECT_EQ(r.marks, c.marks) << c.in;
    }
}
