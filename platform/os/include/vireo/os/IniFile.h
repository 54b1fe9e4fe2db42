#pragma once

#include "vireo/os/IniDocument.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace vireo::os {

// An INI settings file on disk with the semantics of IniDocument. Every call reads the file
// afresh and every write saves it at once, so two objects (or two programs) on the same
// file see each other's changes. A missing file reads as empty and is created by the first
// write; saving replaces the file atomically and keeps its permissions. A file that exists
// but cannot be read, or cannot be saved, raises IniError.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    const QString &fileName() const { return m_fileName; }

    IniDocument load() const;
    void save(const IniDocument &document) const;
    // Loads, lets change() work on the document and saves once: for many keys at a time.
    void edit(const std::function<void(IniDocument &)> &change) const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal, or hexadecimal after "$" or "0x"; the default when missing or not a number.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer, true when not 0.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    void writeString(const QString &section, const QString &key, const QString &value) const;
    void writeInteger(const QString &section, const QString &key, int value) const;
    // Written as "1" or "0".
    void writeBool(const QString &section, const QString &key, bool value) const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSections() const;
    QStringList readSection(const QString &section) const;
    QList<QPair<QString, QString>> readSectionValues(const QString &section) const;
    void eraseSection(const QString &section) const;
    void deleteKey(const QString &section, const QString &key) const;

private:
    QString m_fileName;
};

} // namespace vireo::os
