/*
 * Finds the version resource in a PE file and returns its raw bytes, or nothing when a structure
 * on the way does not fit. readImage collects the section table and the address of the resources,
 * PeImage turns such addresses into file offsets, and chooseEntry picks one entry at each level of
 * the resource tree. read ties these together, and a lookup that yields nothing ends the search.
 */
#include "qor/PeVersionReader.h"

#include "BinaryReader.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

namespace qor {

using detail::BinaryReader;

namespace {

constexpr quint16 Pe32Magic = 0x10b;
constexpr quint16 Pe32PlusMagic = 0x20b;
constexpr quint32 ResourceDirectoryIndex = 2;
constexpr quint32 VersionResourceType = 16; // RT_VERSION
constexpr quint32 VersionResourceId = 1;    // VS_VERSION_INFO
constexpr quint32 NeutralLanguage = 0;
constexpr quint32 SubdirectoryFlag = 0x80000000u;
constexpr qint64 SectionHeaderSize = 40;
constexpr quint32 MaxBlockSize = 0x10000; // a block's length is a 16-bit field

struct Section
{
    quint32 virtualAddress = 0;
    quint32 virtualSize = 0;
    quint32 rawSize = 0;
    quint32 rawPointer = 0;
};

struct PeImage
{
    quint32 sizeOfHeaders = 0;
    quint32 resourceRva = 0;
    QList<Section> sections;

    // The file offset of an RVA whose len bytes lie in one section's data in the file.
    std::optional<quint64> fileOffset(quint32 rva, quint32 len) const
    {
        for (const Section &s : sections) {
            // A section with no virtual size is measured by its size in the file.
            const quint32 span = s.virtualSize ? s.virtualSize : s.rawSize;
            if (rva < s.virtualAddress || rva - s.virtualAddress >= span)
                continue;
            const quint64 delta = rva - s.virtualAddress;
            // With a section at 0x1000, raw size 0x200 and raw pointer 0x400, address 0x1010 with
            // 0x10 bytes gives offset 0x410. With 0x200 bytes the end would be 0x210, past the raw
            // data, so there is no offset. The 64-bit delta keeps the sum from wrapping.
            if (delta + len > s.rawSize)
                return std::nullopt;
            return quint64(s.rawPointer) + delta;
        }
        // The headers are mapped unchanged from the start of the file, so there the address is the
        // offset.
        if (quint64(rva) + len <= sizeOfHeaders)
            return rva;
        return std::nullopt;
    }
};

std::optional<qint64> peHeaderOffset(const BinaryReader &r)
{
    if (r.bytes(0, 2) != QByteArray("MZ"))
        return std::nullopt;
    // The field at 0x3C holds the offset of the PE signature.
    const auto lfanew = r.u32(0x3C);
    if (!lfanew || r.bytes(*lfanew, 4) != QByteArray("PE\0\0", 4))
        return std::nullopt;
    return qint64(*lfanew);
}

std::optional<PeImage> readImage(const BinaryReader &r)
{
    const auto pe = peHeaderOffset(r);
    if (!pe)
        return std::nullopt;
    // The COFF header follows the 4-byte signature and is 20 bytes long; the optional header comes
    // right after it.
    const qint64 coff = *pe + 4;
    const auto sectionCount = r.u16(coff + 2);
    const auto optionalSize = r.u16(coff + 16);
    if (!sectionCount || !optionalSize)
        return std::nullopt;
    const qint64 opt = coff + 20;
    const auto magic = r.u16(opt);
    if (!magic)
        return std::nullopt;
    // PE32+ has wider fields, which puts the directory count 16 bytes further on.
    qint64 directoryCountAt = 0;
    if (*magic == Pe32Magic)
        directoryCountAt = opt + 92;
    else if (*magic == Pe32PlusMagic)
        directoryCountAt = opt + 108;
    else
        return std::nullopt;
    const qint64 directories = directoryCountAt + 4;
    // Directory entries take 8 bytes, so for PE32 the resource entry is at opt + 96 + 16. It must
    // also end inside the optional header, because the section table begins there.
    const qint64 resourceEntry = directories + 8 * ResourceDirectoryIndex;
    const auto directoryCount = r.u32(directoryCountAt);
    if (!directoryCount || *directoryCount <= ResourceDirectoryIndex || resourceEntry + 8 > opt + *optionalSize)
        return std::nullopt;

    PeImage image;
    const auto sizeOfHeaders = r.u32(opt + 60);
    const auto resourceRva = r.u32(resourceEntry);
    if (!sizeOfHeaders || !resourceRva || *resourceRva == 0)
        return std::nullopt;
    image.sizeOfHeaders = *sizeOfHeaders;
    image.resourceRva = *resourceRva;

    // The whole table is fetched at once, which keeps the unchecked indexing in le32 within range.
    const auto table = r.bytes(opt + *optionalSize, SectionHeaderSize * *sectionCount);
    if (!table)
        return std::nullopt;
    auto le32 = [&](qint64 at) {
        return quint32(quint8(table->at(at))) | quint32(quint8(table->at(at + 1))) << 8
            | quint32(quint8(table->at(at + 2))) << 16 | quint32(quint8(table->at(at + 3))) << 24;
    };
    for (int i = 0; i < *sectionCount; ++i) {
        const qint64 h = SectionHeaderSize * i;
        // The values follow the member order of Section, address before size, although the file
        // has them the other way round.
        image.sections.append(Section{le32(h + 12), le32(h + 8), le32(h + 16), le32(h + 20)});
    }
    return image;
}

// The OffsetToData of the chosen entry of a resource directory: the entry with id wanted
// when there is one, else (when anyId) the first entry.
std::optional<quint32> chooseEntry(const BinaryReader &r, quint64 directory, quint32 wanted, bool anyId)
{
    if (directory > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    const qint64 at = qint64(directory);
    // The directory header is 16 bytes, with the counts of named and numbered entries at 12 and
    // 14; the 8-byte entries follow.
    const auto named = r.u16(at + 12);
    const auto ids = r.u16(at + 14);
    if (!named || !ids)
        return std::nullopt;
    const int count = *named + *ids;
    const auto entries = r.bytes(at + 16, qint64(count) * 8);
    if (!entries || count == 0)
        return std::nullopt;
    auto le32 = [&](qint64 p) {
        return quint32(quint8(entries->at(p))) | quint32(quint8(entries->at(p + 1))) << 8
            | quint32(quint8(entries->at(p + 2))) << 16 | quint32(quint8(entries->at(p + 3))) << 24;
    };
    for (int i = 0; i < count; ++i) {
        const quint32 name = le32(8 * i);
        // The top bit marks an entry identified by a string, which cannot match a number.
        if (!(name & SubdirectoryFlag) && name == wanted)
            return le32(8 * i + 4);
    }
    if (anyId)
        return le32(4);
    return std::nullopt;
}

} // namespace

// Checks the signatures only, so true does not mean that read will find a version.
bool PeVersionReader::isPe(QIODevice &device)
{
    const BinaryReader r(device);
    return peHeaderOffset(r).has_value();
}

std::optional<QByteArray> PeVersionReader::read(QIODevice &device)
{
    const BinaryReader r(device);
    const std::optional<PeImage> image = readImage(r);
    if (!image)
        return std::nullopt;
    // The root directory header and at least one entry.
    const std::optional<quint64> root = image->fileOffset(image->resourceRva, 16);
    if (!root)
        return std::nullopt;

    // Type, then name, then language; the first two levels must lead to subdirectories,
    // the last to a data entry.
    quint64 directory = *root;
    // The type must match exactly; name and language fall back to the first entry present.
    const std::pair<quint32, bool> levels[] = {
        {VersionResourceType, false}, {VersionResourceId, true}, {NeutralLanguage, true}};
    quint32 target = 0;
    for (int level = 0; level < 3; ++level) {
        const auto entry = chooseEntry(r, directory, levels[level].first, levels[level].second);
        if (!entry)
            return std::nullopt;
        target = *entry;
        const bool subdirectory = target & SubdirectoryFlag;
        if (subdirectory != (level < 2))
            return std::nullopt;
        // Tree offsets count from the root, not from the current directory: 0x80000030 leads to
        // root + 0x30.
        directory = *root + (target & ~SubdirectoryFlag);
    }

    // Unlike the tree offsets, the data entry holds an image address, so it goes through
    // fileOffset again.
    const auto dataRva = r.u32(qint64(directory));
    const auto dataSize = r.u32(qint64(directory) + 4);
    if (!dataRva || !dataSize || *dataSize == 0)
        return std::nullopt;
    // A larger declared size is cut to the limit, not refused.
    const quint32 size = std::min(*dataSize, MaxBlockSize);
    const std::optional<quint64> data = image->fileOffset(*dataRva, size);
    if (!data)
        return std::nullopt;
    return r.bytesAt(*data, size);
}

} // namespace qor
