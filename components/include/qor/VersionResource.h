#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QIODevice;

namespace qor {

// The fixed part of a version block (VS_FIXEDFILEINFO).
struct FixedFileInfo
{
    quint32 fileVersionMS = 0;
    quint32 fileVersionLS = 0;
    quint32 productVersionMS = 0;
    quint32 productVersionLS = 0;
    quint32 fileFlagsMask = 0;
    quint32 fileFlags = 0;
    quint32 fileOS = 0;
    quint32 fileType = 0;
    quint32 fileSubtype = 0;
    quint32 fileDateMS = 0;
    quint32 fileDateLS = 0;
};

// One entry of the translation list (VarFileInfo\Translation).
struct VersionTranslation
{
    quint16 language = 0;
    quint16 codePage = 0;
    // The name of the string table of this translation: "041604E4".
    QString tableName() const;
};

struct VersionStringTable
{
    QString name;
    QList<QPair<QString, QString>> strings;
};

// A Windows version block (VS_VERSIONINFO) as found in the version resource of a PE file or
// in the ".qorver" section of our own ELF binaries.
class VersionResource
{
public:
    // Nothing when the bytes are not a version block. Children that do not fit in their
    // parent are dropped; nothing is read outside the buffer.
    static std::optional<VersionResource> parse(const QByteArray &block);

    // The raw version block of a PE or ELF file, nothing when the file has none or cannot
    // be read.
    static std::optional<QByteArray> readBlock(QIODevice &device);
    static std::optional<QByteArray> readBlock(const QString &fileName);

    const std::optional<FixedFileInfo> &fixedInfo() const { return m_fixed; }
    const QList<VersionTranslation> &translations() const { return m_translations; }
    const QList<VersionStringTable> &stringTables() const { return m_tables; }

    // The value of key in the named string table; names and keys match ignoring case, as
    // Windows looks them up. Nothing when the table or the key is missing.
    std::optional<QString> value(const QString &table, const QString &key) const;

private:
    std::optional<FixedFileInfo> m_fixed;
    QList<VersionTranslation> m_translations;
    QList<VersionStringTable> m_tables;
};

} // namespace qor
