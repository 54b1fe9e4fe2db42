/*
 * Turns the description of a query column into the field a data packet declares for it, folding
 * several engine types into one packet type where needed and returning an empty result where the
 * packet has no counterpart.
 */
#include "vireo/db/DataPacketField.h"

namespace vireo::db {

std::optional<PacketField> PacketField::fromColumn(const ColumnInfo &column)
{
    PacketField f;
    // The alias comes first because rows are looked up by the select list's names; the relation's
    // own name serves only when there is no alias.
    f.name = column.alias.isEmpty() ? column.name : column.alias;
    f.required = !column.nullable;
    switch (column.type) {
    case ColumnType::Varchar:
        f.type = PacketFieldType::String;
        f.width = column.size;
        break;
    case ColumnType::Char:
        f.type = PacketFieldType::FixedChar;
        f.width = column.size;
        break;
    case ColumnType::SmallInt:
        f.type = PacketFieldType::I2;
        break;
    case ColumnType::Integer:
        f.type = PacketFieldType::I4;
        break;
    case ColumnType::BigInt:
        f.type = PacketFieldType::I8;
        break;
    case ColumnType::Float:
    case ColumnType::Double:
    // Scaled integers travel as doubles, so the column's scale is not kept in the field.
    case ColumnType::Numeric:
        f.type = PacketFieldType::R8;
        break;
    case ColumnType::DateTime:
        f.type = PacketFieldType::DateTime;
        break;
    case ColumnType::Date:
        f.type = PacketFieldType::Date;
        break;
    case ColumnType::TextBlob:
        f.type = PacketFieldType::TextBlob;
        break;
    case ColumnType::BinaryBlob:
        f.type = PacketFieldType::BinaryBlob;
        break;
    case ColumnType::Boolean:
        f.type = PacketFieldType::Boolean;
        break;
    // The caller must check the result: no field exists for these columns.
    case ColumnType::Time:
    case ColumnType::Unknown:
        return std::nullopt;
    }
    return f;
}

} // namespace vireo::db
