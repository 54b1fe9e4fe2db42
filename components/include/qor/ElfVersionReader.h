#pragma once

#include <QByteArray>

#include <optional>

class QIODevice;

namespace qor {

// Finds the version block that qor_add_version_block links into our own ELF binaries: the
// contents of a section found by name through the section headers (32- or 64-bit, either
// byte order).
class ElfVersionReader
{
public:
    static constexpr const char *SectionName = ".qorver";

    static bool isElf(QIODevice &device);
    // The section's bytes (at most one block's worth); nothing when the file has no such
    // section or is damaged.
    static std::optional<QByteArray> read(QIODevice &device, const QByteArray &sectionName = SectionName);
};

} // namespace qor
