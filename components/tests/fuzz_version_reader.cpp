// libFuzzer target for the version block readers: a PE or ELF file (or a bare block) read
// from a stream, and every block found parsed and looked up. Built with -DVIREO_FUZZ=ON.
#include "qor/ElfVersionReader.h"
#include "qor/PeVersionReader.h"
#include "qor/VersionResource.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

void walk(const QByteArray &block)
{
    const auto resource = qor::VersionResource::parse(block);
    if (!resource)
        return;
    for (const qor::VersionTranslation &t : resource->translations())
        (void)resource->value(t.tableName(), QStringLiteral("FileVersion"));
    for (const qor::VersionStringTable &table : resource->stringTables()) {
        for (const auto &entry : table.strings)
            (void)resource->value(table.name, entry.first);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);

    walk(bytes);
    (void)qor::PeVersionReader::isPe(device);
    device.seek(0);
    if (const auto pe = qor::PeVersionReader::read(device))
        walk(*pe);
    device.seek(0);
    (void)qor::ElfVersionReader::isElf(device);
    device.seek(0);
    if (const auto elf = qor::ElfVersionReader::read(device))
        walk(*elf);
    device.seek(0);
    if (const auto block = qor::VersionResource::readBlock(device))
        walk(*block);
    return 0;
}
