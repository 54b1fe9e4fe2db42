/*
 * Feeds bytes through zlib's CRC-32 into a register the caller keeps, so data may come in pieces:
 * start at 0xFFFFFFFF and invert the last value.
 */
#include "qor/UCodeCrc32.h"

#include <zlib.h>

namespace qor {

void CalcCRC32(const void *bytes, qint64 count, quint32 &crc)
{
    if (count <= 0)
        return;
    // zlib inverts the register on the way in and out.
    crc = ~quint32(crc32_z(~crc & 0xFFFFFFFFu, static_cast<const Bytef *>(bytes), z_size_t(count)));
}

bool VerifyLookupTbl()
{
    const z_crc_t *table = get_crc_table();
    unsigned char bytes[256 * 4];
    for (int i = 0; i < 256; ++i) {
        // Low byte first, whatever the host's byte order.
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<unsigned char>((table[i] >> (8 * b)) & 0xFF);
    }
    quint32 crc = 0xFFFFFFFFu;
    CalcCRC32(bytes, sizeof bytes, crc);
    return ~crc == 0x6FCF9E13u;
}

} // namespace qor
