#pragma once

#include "vireo/db/Database.h"
#include "vireo/db/Value.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <concepts>
#include <memory>
#include <vector>

namespace vireo::db {

class Transaction;
class Statement;
struct StatementImpl;

// The layer's own access to a fetched row as the engine sent it (a writer that formats the
// values itself skips the QVariants).
namespace detail {
struct RawColumn;
RawColumn rawColumn(const Statement &st, int column);
QByteArray blobBytes(const Statement &st, const RawColumn &column);
Value decodedColumn(const Statement &st, int column);
bool windows1252(const Statement &st);
} // namespace detail

enum class StatementKind { Select, SelectForUpdate, Insert, Update, Delete, Ddl, ExecProcedure, Other };

// A prepared statement. Parameters are bound by position (0-based over the ? and :NAME
// marks in order) or by name (every occurrence of :NAME). Values stay bound between runs.
class Statement
{
public:
    Statement();
    ~Statement();
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const;
    const QString &sql() const;
    StatementKind kind() const;

    int paramCount() const;
    // Distinct parameter names in order of first appearance (upper case); empty for ? marks.
    const QStringList &paramNames() const;
    bool hasParam(const QString &name) const;
    void setParam(int index, const Value &value);
    // Takes the value over (a text is not copied): for loops that bind many values per run.
    void setParam(int index, Value &&value);
    void setParam(const QString &name, const Value &value);
    // A value of one of the common types goes into the bound value in place, without a
    // QVariant made and dropped per call (the same value as through a Value).
    template<typename T>
        requires std::same_as<T, int> || std::same_as<T, double> || std::same_as<T, QString>
                 || std::same_as<T, QDateTime>
    void setParam(int index, const T &value)
    {
        setTyped(index, value);
    }
    void setParams(const std::vector<Value> &values);
    void setParams(std::vector<Value> &&values);
    void clearParams();

    // Result columns, known right after prepare (no row is fetched).
    const std::vector<ColumnInfo> &columns() const;
    int columnCount() const;
    // Index of a column by alias (case-insensitive), -1 when absent.
    int columnIndex(const QString &alias) const;

    // Text columns and text BLOBs arrive as QByteArray holding the attachment's own bytes
    // (a CHAR without its trailing blanks) instead of QString: on a Windows-1252 attachment,
    // the register's bytes as stored, with nothing decoded.
    void setTextAsBytes(bool on);
    // fetch() leaves the row as the engine sent it; value() and row() decode it when first
    // asked (while the transaction is active). For DataPacketWriter::writeRow(Statement &),
    // which takes the row without making values of it.
    void setDecodeOnDemand(bool on);

    // Runs the statement in tr. A select opens a cursor (read it with fetch); a statement
    // that returns one row (INSERT ... RETURNING, EXECUTE PROCEDURE) makes that row current
    // and fetch() then returns true once.
    void execute(Transaction &tr);
    bool fetch();
    bool isOpen() const;
    void closeCursor();

    Value value(int column) const;
    Value value(const QString &alias) const;
    Row row() const;
    // Rows changed by the last run (insert, update, delete).
    int rowsAffected() const;

private:
    void setTyped(int index, int value);
    void setTyped(int index, double value);
    void setTyped(int index, const QString &value);
    void setTyped(int index, const QDateTime &value);
    friend class Database;
    friend detail::RawColumn detail::rawColumn(const Statement &, int);
    friend QByteArray detail::blobBytes(const Statement &, const detail::RawColumn &);
    friend Value detail::decodedColumn(const Statement &, int);
    friend bool detail::windows1252(const Statement &);
    explicit Statement(std::unique_ptr<StatementImpl> impl);
    std::unique_ptr<StatementImpl> m_impl;
};

// Turns :NAME marks into ? and reports the name of each mark in order. Skips quoted texts
// (single and double quotes, which are string literals in dialect 1), quoted identifiers and
// comments. ? marks are reported with an empty name.
struct ParsedSql
{
    QString sql;
    QStringList marks;
};
ParsedSql parseNamedParameters(const QString &sql);

} // namespace vireo::db
