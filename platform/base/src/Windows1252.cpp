/*
 * Converts between Windows-1252 bytes and UTF-16 through one table, kHigh, indexed to decode and
 * searched by value to encode; decoding accepts every byte, while encoding can fail.
 */
#include "vireo/Windows1252.h"

#include <array>

namespace vireo {

namespace {

// 0x80-0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

void appendFromWindows1252(QString &out, QByteArrayView bytes)
{
    out.reserve(out.size() + bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b)));
    }
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString out;
    appendFromWindows1252(out, bytes);
    return out;
}

int windows1252Byte(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return int(u);
    // The position in kHigh gives the byte: U+20AC sits at index 0, so it becomes 0x80.
    for (int i = 0; i < int(kHigh.size()); ++i)
        if (kHigh[size_t(i)] == u)
            return 0x80 + i;
    // U+0080 also ends here, since the slot for byte 0x80 holds U+20AC.
    return -1;
}

std::optional<QByteArray> toWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = windows1252Byte(ch.unicode());
        // One unmappable character discards the whole result, so no partial text is returned.
        if (b < 0)
            return std::nullopt;
        out.append(char(b));
    }
    return out;
}

} // namespace vireo
