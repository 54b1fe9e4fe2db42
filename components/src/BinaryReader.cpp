/*
 * Reads byte ranges and integers from a device, with the number readers going through unsignedAt
 * to bytes, where range, seek and length are checked. A failure at any step comes back as an empty
 * optional. The device is held by reference, so it must outlive the reader, and reads move its
 * position.
 */
#include "BinaryReader.h"

namespace qor::detail {

BinaryReader::BinaryReader(QIODevice &device, Endian endian)
    : m_device(device), m_endian(endian), m_size(device.isSequential() ? -1 : device.size())
{
}

bool BinaryReader::contains(quint64 offset, quint64 len) const
{
    if (m_size < 0)
        return false;
    const quint64 size = quint64(m_size);
    // Subtracting avoids the overflow of offset + len: with offset 10 and len 2^64 - 1 the sum
    // would wrap to 9 and pass.
    return offset <= size && len <= size - offset;
}

std::optional<QByteArray> BinaryReader::bytesAt(quint64 offset, quint64 len) const
{
    if (!contains(offset, len))
        return std::nullopt;
    return bytes(qint64(offset), qint64(len));
}

std::optional<QByteArray> BinaryReader::bytes(qint64 offset, qint64 len) const
{
    if (offset < 0 || len < 0 || !contains(quint64(offset), quint64(len)))
        return std::nullopt;
    if (!m_device.seek(offset))
        return std::nullopt;
    QByteArray data = m_device.read(len);
    if (data.size() != len)
        return std::nullopt;
    return data;
}

std::optional<quint64> BinaryReader::unsignedAt(qint64 offset, int width) const
{
    const std::optional<QByteArray> data = bytes(offset, width);
    if (!data)
        return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        // Starts from the most significant byte in either order: little-endian 34 12 gives 0x12,
        // then 0x1234.
        const int index = m_endian == Endian::Little ? width - 1 - i : i;
        value = (value << 8) | quint8(data->at(index));
    }
    return value;
}

std::optional<quint16> BinaryReader::u16(qint64 offset) const
{
    const auto v = unsignedAt(offset, 2);
    return v ? std::optional<quint16>(quint16(*v)) : std::nullopt;
}

std::optional<quint32> BinaryReader::u32(qint64 offset) const
{
    const auto v = unsignedAt(offset, 4);
    return v ? std::optional<quint32>(quint32(*v)) : std::nullopt;
}

std::optional<quint64> BinaryReader::u64(qint64 offset) const { return unsignedAt(offset, 8); }

} // namespace qor::detail
