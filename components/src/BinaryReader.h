#pragma once

#include <QByteArray>
#include <QIODevice>

#include <optional>

namespace qor::detail {

// Reads fixed-size fields at absolute offsets of a device. Every read is checked against the
// device's size, so offsets taken from a damaged or hostile file can never reach past it.
class BinaryReader
{
public:
    enum class Endian { Little, Big };

    explicit BinaryReader(QIODevice &device, Endian endian = Endian::Little);

    qint64 size() const { return m_size; }
    void setEndian(Endian endian) { m_endian = endian; }

    // Exactly len bytes at offset, or nothing when they are not all there.
    std::optional<QByteArray> bytes(qint64 offset, qint64 len) const;
    // The same with offsets and lengths as the file stores them (unsigned, up to 64 bits).
    std::optional<QByteArray> bytesAt(quint64 offset, quint64 len) const;
    std::optional<quint16> u16(qint64 offset) const;
    std::optional<quint32> u32(qint64 offset) const;
    std::optional<quint64> u64(qint64 offset) const;

    // Whether [offset, offset + len) lies inside the device.
    bool contains(quint64 offset, quint64 len) const;

private:
    std::optional<quint64> unsignedAt(qint64 offset, int width) const;

    QIODevice &m_device;
    Endian m_endian;
    qint64 m_size;
};

} // namespace qor::detail
