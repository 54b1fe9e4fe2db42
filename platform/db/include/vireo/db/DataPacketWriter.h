#pragma once

#include "vireo/db/DataPacketField.h"
#include "vireo/db/Value.h"

#include <QByteArray>
#include <QDate>

#include <vector>

class QIODevice;

namespace vireo::db {

class Statement;
namespace detail {
struct RawColumn;
}

// Writes one table as an XML data packet in the client data set's own form: Windows-1252
// bytes without an encoding declaration, the fields in the order given, then one ROW
// element per row with an attribute per non-null value. Rows are written as they come, so
// memory does not grow with the table. Throws DataPacketError when the device refuses a
// write or a value cannot be represented.
class DataPacketWriter
{
public:
    DataPacketWriter(QIODevice &out, std::vector<PacketField> fields);
    ~DataPacketWriter();
    DataPacketWriter(const DataPacketWriter &) = delete;
    DataPacketWriter &operator=(const DataPacketWriter &) = delete;

    const std::vector<PacketField> &fields() const { return m_fields; }
    // One value per field, in the fields' order; a null value is left out. A text field's
    // value is a QString, or a QByteArray of Windows-1252 bytes (written as they are).
    void writeRow(const std::vector<Value> &row);
    // The statement's current row, its first columns those of the fields: on a Windows-1252
    // attachment straight from the engine's message (with Statement::setDecodeOnDemand, no
    // value is made), otherwise through its values. whenNull[i], when given and not -1, is the
    // column that holds field i's value when column i is null (a select may hand a text BLOB
    // over as a text when it is short, and as a BLOB in another column when it is not).
    void writeRow(const Statement &st, const std::vector<int> &whenNull = {});
    // Closes the packet and hands the rest to the device.
    void finish();
    qint64 rowsWritten() const { return m_rows; }

    // The attribute text of a value as the packets hold it (before escaping).
    static QString valueText(const PacketField &field, const Value &value);

private:
    void appendEscaped(QStringView text);
    void appendEscaped(QByteArrayView windows1252);
    void appendValue(const PacketField &field, const Value &value);
    // yyyymmdd of a valid date of a four-digit year; false (nothing written) otherwise.
    bool appendDate(const QDate &date);
    // A value of the engine's message; false (nothing written) for what only its decoded
    // value can write.
    bool appendRaw(const PacketField &field, const Statement &st, const detail::RawColumn &c);
    void flush(bool force);

    QIODevice &m_out;
    std::vector<PacketField> m_fields;
    std::vector<QByteArray> m_attrStarts; // ' NAME="' of each field
    QByteArray m_buffer;
    qint64 m_rows = 0;
    bool m_finished = false;
};

} // namespace vireo::db
