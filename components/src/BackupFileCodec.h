#pragma once

#include <array>

#include <zlib.h>

namespace qor {
enum class TCompressionLevel;
}

namespace qor::detail {

// zlib's level for an archive's compression level.
int zlibLevel(TCompressionLevel level);

// Bytes of file data per block, and the largest block (stored or compressed) an archive holds.
constexpr int kBlockSize = 16384;

// One zlib stream per block. The deflate and inflate states are reset between blocks rather
// than made anew: a reset state writes and reads exactly as a fresh one, without the cost of
// allocating it for every block.
class BlockCodec
{
public:
    enum class Packed { Compressed, Stored, Failed };

    BlockCodec();
    ~BlockCodec();
    BlockCodec(const BlockCodec &) = delete;
    BlockCodec &operator=(const BlockCodec &) = delete;

    // Compresses in[0..len) as one complete zlib stream into output(). Stored when the stream
    // does not fit in kBlockSize bytes; Failed when zlib reports an error.
    Packed deflateBlock(const char *in, int len, int level, int &outLen);
    // Expands one complete zlib stream of exactly len bytes into output(). False when it is
    // not one (damaged, cut short, followed by other bytes) or expands to more than
    // kBlockSize bytes.
    bool inflateBlock(const char *in, int len, int &outLen);

    char *input() { return m_input.data(); }
    const char *output() const { return m_output.data(); }

private:
    bool readyDeflate(int level);

    z_stream m_deflate{};
    bool m_deflateReady = false;
    int m_deflateLevel = 0;
    z_stream m_inflate{};
    bool m_inflateReady = false;
    std::array<char, kBlockSize> m_input{};
    std::array<char, kBlockSize> m_output{};
};

} // namespace qor::detail
