/*
 * Packs and unpacks blocks of archive data, each as a zlib stream of its own, so that one block
 * can be expanded without those before it. Both directions prepare their zlib state first, making
 * it on first use and resetting it afterwards. They share one output buffer, so a result has to be
 * used or copied before the next call in either direction.
 */
#include "BackupFileCodec.h"

#include "qor/BackupFile.h"

namespace qor::detail {

int zlibLevel(TCompressionLevel level)
{
    switch (level) {
    case TCompressionLevel::clFastest:
        return Z_BEST_SPEED;
    case TCompressionLevel::clNone:
        return Z_NO_COMPRESSION;
    case TCompressionLevel::clDefault:
        return Z_DEFAULT_COMPRESSION;
    case TCompressionLevel::clMax:
        return Z_BEST_COMPRESSION;
    }
    // Reached only by a value outside the enumerators.
    return Z_DEFAULT_COMPRESSION;
}

BlockCodec::BlockCodec() = default;

BlockCodec::~BlockCodec()
{
    if (m_deflateReady)
        deflateEnd(&m_deflate);
    if (m_inflateReady)
        inflateEnd(&m_inflate);
}

bool BlockCodec::readyDeflate(int level)
{
    // A reset keeps the level the state was made with, so it serves only while the level stays the
    // same; another level ends the state and builds a new one.
    if (m_deflateReady && m_deflateLevel == level)
        return deflateReset(&m_deflate) == Z_OK;
    if (m_deflateReady) {
        deflateEnd(&m_deflate);
        m_deflateReady = false;
    }
    m_deflate = z_stream{};
    if (deflateInit2(&m_deflate, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // Set only after a successful init, so that the destructor never ends a state that was not
    // made.
    m_deflateReady = true;
    m_deflateLevel = level;
    return true;
}

BlockCodec::Packed BlockCodec::deflateBlock(const char *in, int len, int level, int &outLen)
{
    outLen = 0;
    if (!readyDeflate(level))
        return Packed::Failed;
    m_deflate.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
    m_deflate.avail_in = uInt(len);
    m_deflate.next_out = reinterpret_cast<Bytef *>(m_output.data());
    m_deflate.avail_out = uInt(m_output.size());
    // Z_FINISH asks for the whole stream in one call. At level 0 a full block of 16384 bytes gains
    // a header and checksum, no longer fits and comes back as Stored, with outLen left at 0.
    const int rc = deflate(&m_deflate, Z_FINISH);
    if (rc == Z_STREAM_END) {
        outLen = int(m_output.size() - m_deflate.avail_out);
        return Packed::Compressed;
    }
    // Z_OK or Z_BUF_ERROR: the output buffer filled up before the stream ended.
    if (rc == Z_OK || rc == Z_BUF_ERROR)
        return Packed::Stored;
    return Packed::Failed;
}

bool BlockCodec::inflateBlock(const char *in, int len, int &outLen)
{
    outLen = 0;
    if (m_inflateReady) {
        if (inflateReset(&m_inflate) != Z_OK)
            return false;
    } else {
        m_inflate = z_stream{};
        if (inflateInit(&m_inflate) != Z_OK)
            return false;
        m_inflateReady = true;
    }
    m_inflate.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
    m_inflate.avail_in = uInt(len);
    m_inflate.next_out = reinterpret_cast<Bytef *>(m_output.data());
    m_inflate.avail_out = uInt(m_output.size());
    const int rc = inflate(&m_inflate, Z_NO_FLUSH);
    // Anything but a stream that ends exactly at the end of the block is damage: Z_OK means
    // the output filled up or the input ran out first, Z_NEED_DICT a dictionary no writer sets.
    if (rc != Z_STREAM_END || m_inflate.avail_in != 0)
        return false;
    // avail_out is what zlib left unused: 16384 with 16000 remaining gives 384 bytes.
    outLen = int(m_output.size() - m_inflate.avail_out);
    return true;
}

} // namespace qor::detail
