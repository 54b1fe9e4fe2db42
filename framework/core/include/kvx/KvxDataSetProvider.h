#pragma once

#include "vireo/db/Query.h"

#include <QFlags>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kvx {

enum KvxDataSetProviderOption { dtoAutoGenerateKey = 0x1 };
Q_DECLARE_FLAGS(KvxDataSetProviderOptions, KvxDataSetProviderOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(KvxDataSetProviderOptions)

class KvxDataSetProvider;

// The user's hook before a row is written. row holds the row: its fields' values are the new
// values, their old values the values as read; the handler may change them. applied := true
// when the handler wrote the row itself.
using KvxBeforeUpdateRecordEvent =
    std::function<void(KvxDataSetProvider &, vireo::db::DataSet &row, vireo::db::UpdateKind, bool &applied)>;

// Feeds a client data set from a query and writes the client's changes back through it.
// Rows are read whole (the client's command text, when it sends one, replaces the query's
// statement); changes are written through the query's update object, or by statements over
// the query's table that locate rows by their key fields only. With dtoAutoGenerateKey a new
// row of a KvxQuery with AutoKeyFieldName and AutoKeyStoredProc takes its key from the
// procedure; the keys made during an apply are remembered by field name and the temporary
// value they replace, so that rows linked to a new row written earlier get its real key.
class KvxDataSetProvider : public QObject
{
    Q_OBJECT

public:
    struct Column
    {
        QString name;
        vireo::db::FieldType type = vireo::db::FieldType::Unknown;
        int size = 0;
        int scale = 0;
        QString origin;
        bool key = false;
    };
    struct Packet
    {
        std::vector<Column> columns;
        std::vector<std::vector<vireo::db::Value>> rows;
    };
    // A field of the rows written that holds the key of a row of masterField's data set.
    struct Link
    {
        QString field;
        QString masterField;
    };

    explicit KvxDataSetProvider(QObject *owner = nullptr);
    ~KvxDataSetProvider() override;

    vireo::db::Query *DataSet() const { return m_dataSet; }
    void SetDataSet(vireo::db::Query *dataSet);
    KvxDataSetProviderOptions KVXOptions() const { return m_options; }
    void SetKVXOptions(KvxDataSetProviderOptions options) { m_options = options; }

    KvxBeforeUpdateRecordEvent BeforeUpdateRecord;

    // The database of the query; DataSetError when there is no query.
    vireo::db::Database Database() const;
    // Every row of the query, with the column descriptions (key fields: the query's, else the
    // table's primary key). The query is left open when it was open before.
    Packet GetRecords(const QString &commandText);

    // Writes the row source is positioned on (its fields give new and old values), in the
    // connection-wide transaction when one is active. Returns the values the row took here:
    // generated keys, resolved links, what the hook changed, what RETURNING gave.
    // temporaryKeyField holds the client's temporary keys: one left there when the row is
    // inserted (no key procedure made a key) is written as null, for the table to assign the
    // key, and the key RETURNING gives is remembered in its place.
    std::vector<std::pair<QString, vireo::db::Value>> ApplyRecord(const vireo::db::DataSet &source,
                                                                  vireo::db::UpdateKind kind,
                                                                  const std::vector<Link> &links = {},
                                                                  const QString &temporaryKeyField = {});

    // The keys made since the last ClearGeneratedKeys, by field name and the value replaced.
    std::optional<vireo::db::Value> GeneratedKey(const QString &fieldName, const vireo::db::Value &temporary) const;
    void ClearGeneratedKeys();
    // Makes this provider use (and add to) the list of other: the providers of one apply.
    void ShareGeneratedKeys(const KvxDataSetProvider &other);

private:
    struct GeneratedKeys
    {
        QHash<QString, vireo::db::Value> byTemporary; // "FIELD\x1fvalue"
        QHash<QString, vireo::db::Value> last;        // by field: the latest
    };

    vireo::db::Query &requireDataSet() const;
    void generateKey(vireo::db::DataSet &row);
    void rememberKey(const QString &fieldName, const vireo::db::Value &temporary, const vireo::db::Value &key);
    std::vector<std::pair<QString, vireo::db::Value>> writeByKey(vireo::db::Database &db, vireo::db::Transaction &tr,
                                                                 vireo::db::DataSet &row, vireo::db::UpdateKind kind);
    vireo::db::Statement &statement(vireo::db::Database &db, vireo::db::Transaction &tr, const QString &sql);

    QPointer<vireo::db::Query> m_dataSet;
    KvxDataSetProviderOptions m_options = dtoAutoGenerateKey;
    std::shared_ptr<GeneratedKeys> m_keys;
    std::map<QString, vireo::db::Statement> m_statements;
    std::shared_ptr<vireo::db::AttachmentHandle> m_preparedOn;
    std::unique_ptr<vireo::db::DataSet> m_row;
    QStringList m_rowLayout;
};

} // namespace kvx
