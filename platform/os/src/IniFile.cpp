/*
 * Ties an IniDocument to a path and keeps no content between calls. Read calls load the file, ask
 * the document and drop it; write calls load, change the document and save it whole. An error
 * raised by the document has no file name, so edit() and writeString() catch it and raise it again
 * with theirs. The integer and boolean calls are built on the string values.
 */
#include "vireo/os/IniFile.h"

#include "vireo/os/IniError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

using namespace Qt::StringLiterals;

namespace vireo::os {

namespace {

// The file a write must replace: the target of a symbolic link, so the link survives.
QString writeTarget(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return fileName;
}

// The sign is taken off before the prefix, so "-$10" gives -16.
std::optional<int> parseInteger(const QString &text)
{
    QString t = text.trimmed();
    int base = 10;
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok, base);
    // toLongLong() itself takes a sign and leading blanks; the look at the first character refuses
    // "--5" and "$ 5", and leaves n not negative.
    if (!ok || t.isEmpty() || !t.at(0).isLetterOrNumber())
        return std::nullopt;
    // The wider type is needed for the lowest int: "-2147483648" is read as 2147483648, which fits
    // an int only after the sign is put back.
    const qlonglong v = negative ? -n : n;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName) {}

IniDocument IniFile::load() const
{
    QFile file(m_fileName);
    if (!file.exists())
        return IniDocument();
    if (QFileInfo(m_fileName).isDir() || !file.open(QIODevice::ReadOnly)) {
        throw IniError(m_fileName, u"Não foi possível ler o arquivo de configuração \"%1\": %2"_s
                                       .arg(m_fileName, QFileInfo(m_fileName).isDir()
                                                            ? u"é uma pasta"_s
                                                            : file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading fails; without this check a cut-off document
    // could be saved over the whole file.
    if (file.error() != QFileDevice::NoError) {
        throw IniError(m_fileName, u"Não foi possível ler o arquivo de configuração \"%1\": %2"_s
                                       .arg(m_fileName, file.errorString()));
    }
    return IniDocument::fromBytes(bytes);
}

void IniFile::save(const IniDocument &document) const
{
    QSaveFile file(writeTarget(m_fileName));
    const QByteArray bytes = document.toBytes();
    // The steps run in order and stop at the first failure; the old file is replaced in commit(),
    // so a failure before that leaves it as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw IniError(m_fileName, u"Não foi possível gravar o arquivo de configuração \"%1\": %2"_s
                                       .arg(m_fileName, file.errorString()));
    }
}

void IniFile::edit(const std::function<void(IniDocument &)> &change) const
{
    IniDocument doc = load();
    try {
        change(doc);
    } catch (const IniError &e) {
        // An error that already names its file, as from another IniFile used inside change(),
        // keeps that name. After either throw save() is not reached, so nothing of a half-done
        // change gets to the disk.
        if (!e.fileName().isEmpty())
            throw;
        throw IniError(m_fileName, e.message());
    }
    save(doc);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return load().readString(section, key, defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto text = load().value(section, key);
    if (!text)
        return defaultValue;
    return parseInteger(*text).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default travels as 1 or 0. A value such as "true" is not a number and gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    IniDocument doc = load();
    try {
        doc.writeString(section, key, value);
    } catch (const IniError &e) {
        throw IniError(m_fileName, e.message());
    }
    save(doc);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) const
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    writeString(section, key, value ? u"1"_s : u"0"_s);
}

bool IniFile::sectionExists(const QString &section) const
{
    return load().sectionExists(section);
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return load().valueExists(section, key);
}

QStringList IniFile::readSections() const
{
    return load().sections();
}

QStringList IniFile::readSection(const QString &section) const
{
    return load().keys(section);
}

QList<QPair<QString, QString>> IniFile::readSectionValues(const QString &section) const
{
    return load().sectionValues(section);
}

void IniFile::eraseSection(const QString &section) const
{
    IniDocument doc = load();
    // Saved only after a real removal, so erasing from a missing file does not create it.
    if (doc.eraseSection(section))
        save(doc);
}

void IniFile::deleteKey(const QString &section, const QString &key) const
{
    IniDocument doc = load();
    if (doc.deleteKey(section, key))
        save(doc);
}

} // namespace vireo::os
