#pragma once

#include <QByteArray>

#include <optional>

class QIODevice;

namespace qor {

// Finds the version resource (RT_VERSION) of a PE executable, 32- or 64-bit, by walking its
// resource directory.
class PeVersionReader
{
public:
    // Whether the device starts with a DOS header that points at a PE signature.
    static bool isPe(QIODevice &device);
    // The raw VS_VERSIONINFO bytes; nothing when there is no version resource or the file
    // is damaged.
    static std::optional<QByteArray> read(QIODevice &device);
};

} // namespace qor
