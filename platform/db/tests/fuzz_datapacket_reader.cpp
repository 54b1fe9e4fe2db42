// libFuzzer target: the data packet reader must refuse any input with DataPacketError and
// never read out of bounds, loop or grow without bound.
#include "vireo/db/DataPacketError.h"
#include "vireo/db/DataPacketReader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QBuffer buf;
    buf.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buf.open(QIODevice::ReadOnly);
    try {
        vireo::db::DataPacketReader reader(buf);
        std::vector<vireo::db::Value> row;
        while (reader.next(row)) {
        }
    } catch (const vireo::db::DataPacketError &) {
        // Refused: the expected outcome for most inputs.
    }
    return 0;
}
