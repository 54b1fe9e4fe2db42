#pragma once

#include "vireo/db/DataPacketField.h"
#include "vireo/db/Value.h"

#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <vector>

class QIODevice;

namespace vireo::db {

// Reads an XML data packet row by row, holding one row at a time. Accepts what real files
// hold: UTF-8 when the declaration says so, else Windows-1252; "fieldtype" in any case;
// date-times with or without their milliseconds. Refuses a DOCTYPE, a change log (the
// packet of a data set with unapplied edits), nested data sets, unknown columns in a row and
// values out of range, with a DataPacketError naming the row and the column.
class DataPacketReader
{
public:
    // Reads the packet's metadata up to its first row.
    explicit DataPacketReader(QIODevice &in);

    const std::vector<PacketField> &fields() const { return m_fields; }
    // Index of a field by name (case-insensitive), -1 when absent.
    int fieldIndex(const QString &name) const;
    // The next row, one value per field (null where the row has no attribute); false after
    // the last one.
    bool next(std::vector<Value> &row);
    // 1-based number of the row last read.
    qint64 rowNumber() const { return m_row; }

    static Value parseValue(const PacketField &field, QStringView text);

private:
    QXmlStreamReader::TokenType nextToken();
    bool feed();
    [[noreturn]] void fail(const QString &why) const;
    void readField();
    void readParams();

    QIODevice &m_in;
    QXmlStreamReader m_xml;
    bool m_sniffed = false;
    bool m_utf8 = false;
    bool m_locked = false; // the reader takes UTF-8 bytes
    QStringDecoder m_utf8Decoder{QStringDecoder::Utf8};
    std::vector<PacketField> m_fields;
    QHash<QString, int> m_byName;   // upper-cased name
    qint64 m_row = 0;
    bool m_done = false;
};

} // namespace vireo::db
