#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <optional>

namespace qor {

// Builds a Windows version block (VS_VERSIONINFO) with one string table and its translation,
// laid out as resource compilers do: little-endian, every node aligned on 4 bytes.
class VersionBlockWriter
{
public:
    using Version = std::array<quint16, 4>;

    // VS_FIXEDFILEINFO.dwFileType values.
    static constexpr quint32 FileTypeApp = 1;
    static constexpr quint32 FileTypeDll = 2;

    // "5", "5.0.0" or "5.0.1.3": missing parts are 0; nothing for anything else.
    static std::optional<Version> parseVersion(const QString &text);

    void setFileVersion(const Version &v) { m_fileVersion = v; }
    void setProductVersion(const Version &v) { m_productVersion = v; }
    void setFileType(quint32 type) { m_fileType = type; }
    void setTranslation(quint16 language, quint16 codePage);
    // Empty values are left out, as a resource compiler leaves out absent keys.
    void addString(const QString &key, const QString &value);

    // Nothing when the block would not fit in its 16-bit length.
    std::optional<QByteArray> block() const;

private:
    Version m_fileVersion{};
    Version m_productVersion{};
    quint32 m_fileType = FileTypeApp;
    quint16 m_language = 0x0416;
    quint16 m_codePage = 1252;
    QList<QPair<QString, QString>> m_strings;
};

} // namespace qor
