/*
 * Finds a section of an ELF file by name and returns its contents, cut to 64 KiB. ElfFile
 * interprets the headers on top of a BinaryReader, and its readHeader must succeed before anything
 * else is asked of it, because it sets the class, byte order and table position that the other
 * methods use. Damaged or unsuitable input gives nullopt.
 */
#include "qor/ElfVersionReader.h"

#include "BinaryReader.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

namespace qor {

using detail::BinaryReader;

namespace {

constexpr char ElfClass32 = 1;
constexpr char ElfClass64 = 2;
constexpr char ElfDataLittle = 1;
constexpr char ElfDataBig = 2;
// Sections of this type occupy no space in the file, so there is nothing to read for them.
constexpr quint32 SectionTypeNoBits = 8;
constexpr quint16 ExtendedIndex = 0xFFFF; // SHN_XINDEX
constexpr quint64 MaxBlockSize = 0x10000;
constexpr quint64 MaxNameTableSize = 16 * 1024 * 1024;

struct SectionHeader
{
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint32 link = 0;
};

class ElfFile
{
public:
    explicit ElfFile(BinaryReader &r) : m_r(r) {}

    bool readHeader()
    {
        const auto ident = m_r.bytes(0, 16);
        // The literal is split because E is a hexadecimal digit and would otherwise become part of
        // the \x7f escape.
        if (!ident || !ident->startsWith("\x7f" "ELF"))
            return false;
        m_64 = ident->at(4) == ElfClass64;
        if (!m_64 && ident->at(4) != ElfClass32)
            return false;
        // The byte order has to be set before the multi-byte reads below.
        if (ident->at(5) == ElfDataBig)
            m_r.setEndian(BinaryReader::Endian::Big);
        else if (ident->at(5) != ElfDataLittle)
            return false;

        const auto shoff = m_64 ? m_r.u64(0x28) : optionalU32(m_r.u32(0x20));
        const auto entsize = m_r.u16(m_64 ? 0x3A : 0x2E);
        const auto shnum = m_r.u16(m_64 ? 0x3C : 0x30);
        const auto shstrndx = m_r.u16(m_64 ? 0x3E : 0x32);
        if (!shoff || !entsize || !shnum || !shstrndx || *shoff == 0)
            return false;
        m_sectionTable = *shoff;
        m_entrySize = *entsize;
        // These are the section header sizes of the two classes. Larger entries are accepted and
        // stepped over by their stated size; the test also keeps zero out of the divisions by
        // m_entrySize.
        if (m_entrySize < (m_64 ? 64 : 40))
            return false;

        // Counts that do not fit in the header live in the first section header.
        m_count = *shnum;
        m_nameSection = *shstrndx;
        if (m_count == 0 || m_nameSection == ExtendedIndex) {
            // The index check is skipped because m_count may still be 0 at this point.
            const auto first = section(0, /*checkIndex=*/false);
            if (!first)
                return false;
            if (m_count == 0)
                m_count = first->size;
            if (m_nameSection == ExtendedIndex)
                m_nameSection = first->link;
        }
        // The table start is tested first, since the subtraction would wrap if it lay past the
        // end. Dividing avoids overflow from a huge count: a table at 1000 in a file of 1640 bytes
        // has room for ten 64-byte entries.
        return m_count > 0 && m_r.contains(m_sectionTable, 0) && m_count <= (quint64(m_r.size()) - m_sectionTable) / m_entrySize;
    }

    std::optional<SectionHeader> section(quint64 index, bool checkIndex = true) const
    {
        if (checkIndex && index >= m_count)
            return std::nullopt;
        // Bounds the index before the address is computed, so that neither the product nor the sum
        // can wrap around 64 bits.
        if (index > (std::numeric_limits<quint64>::max() - m_sectionTable) / m_entrySize)
            return std::nullopt;
        const quint64 at = m_sectionTable + index * m_entrySize;
        if (!m_r.contains(at, m_entrySize))
            return std::nullopt;
        const qint64 h = qint64(at);
        SectionHeader s;
        const auto name = m_r.u32(h);
        const auto type = m_r.u32(h + 4);
        const auto offset = m_64 ? m_r.u64(h + 24) : optionalU32(m_r.u32(h + 16));
        const auto size = m_64 ? m_r.u64(h + 32) : optionalU32(m_r.u32(h + 20));
        const auto link = m_r.u32(m_64 ? h + 40 : h + 24);
        if (!name || !type || !offset || !size || !link)
            return std::nullopt;
        return SectionHeader{*name, *type, *offset, *size, *link};
    }

    std::optional<QByteArray> contents(const SectionHeader &s, quint64 limit) const
    {
        if (s.type == SectionTypeNoBits)
            return std::nullopt;
        // A section longer than the limit is cut short, not refused.
        return m_r.bytesAt(s.offset, std::min(s.size, limit));
    }

    quint64 count() const { return m_count; }
    quint64 nameSection() const { return m_nameSection; }

private:
    static std::optional<quint64> optionalU32(std::optional<quint32> v)
    {
        return v ? std::optional<quint64>(*v) : std::nullopt;
    }

    // Held by reference, so the reader must outlive this object, and readHeader changes the byte
    // order of the caller's reader.
    BinaryReader &m_r;
    bool m_64 = false;
    quint64 m_sectionTable = 0;
    quint64 m_entrySize = 0;
    quint64 m_count = 0;
    quint64 m_nameSection = 0;
};

} // namespace

bool ElfVersionReader::isElf(QIODevice &device)
{
    const BinaryReader r(device);
    const auto magic = r.bytes(0, 4);
    return magic && *magic == QByteArray("\x7f" "ELF");
}

std::optional<QByteArray> ElfVersionReader::read(QIODevice &device, const QByteArray &sectionName)
{
    BinaryReader r(device);
    ElfFile elf(r);
    if (!elf.readHeader())
        return std::nullopt;
    const auto nameHeader = elf.section(elf.nameSection());
    // An oversized name table is refused outright, because a cut one would lose names.
    if (!nameHeader || nameHeader->size > MaxNameTableSize)
        return std::nullopt;
    const auto names = elf.contents(*nameHeader, nameHeader->size);
    if (!names)
        return std::nullopt;

    for (quint64 i = 0; i < elf.count(); ++i) {
        const auto s = elf.section(i);
        // An unreadable header ends the search, whereas a bad name offset below merely skips that
        // section.
        if (!s)
            return std::nullopt;
        if (s->name >= quint64(names->size()))
            continue;
        const qsizetype end = names->indexOf('\0', s->name);
        if (end < 0)
            continue;
        // The first section with the name decides the result, even when its contents cannot be
        // returned.
        if (QByteArrayView(*names).sliced(s->name, end - s->name) == sectionName)
            return elf.contents(*s, MaxBlockSize);
    }
    return std::nullopt;
}

} // namespace qor
