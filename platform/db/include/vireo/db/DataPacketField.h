#pragma once

#include "vireo/db/Value.h"

#include <QString>

#include <optional>

namespace vireo::db {

// The column types of an XML data packet (the "fieldtype" attribute and its "SUBTYPE").
enum class PacketFieldType {
    String,    // string
    FixedChar, // string, SUBTYPE="FixedChar"
    I2,
    I4,
    I8,
    R8,
    DateTime,  // dateTime (also read: SQLdateTime)
    Date,      // date
    TextBlob,  // bin.hex, SUBTYPE="Text"
    BinaryBlob,// bin.hex, SUBTYPE="Binary" (base64)
    Boolean,   // boolean
};

// One column of a data packet.
struct PacketField
{
    QString name;
    PacketFieldType type = PacketFieldType::String;
    int width = 0;          // characters, for String and FixedChar
    bool required = false;  // NOT NULL

    // The packet column that holds a result column of the database; nothing for a type the
    // packets cannot carry (TIME).
    static std::optional<PacketField> fromColumn(const ColumnInfo &column);
};

} // namespace vireo::db
