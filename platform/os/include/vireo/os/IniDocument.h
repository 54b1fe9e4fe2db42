#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace vireo::os {

// The text of an INI file in memory, line by line. Sections and keys match without regard
// to case; values are kept exactly as typed (no escapes, backslashes are ordinary
// characters), only the blanks around them are dropped. Writing changes as little as it
// can: a known key keeps its line (and spelling), a new key goes after the last entry of
// its section, a new section goes at the end; comments and unknown lines stay where they
// are. When a section appears twice, the first one counts, as on Windows.
class IniDocument
{
public:
    enum class Encoding { Utf8, Utf8WithBom, Windows1252 };

    // An empty document (new files are UTF-8 with the platform's line ends).
    IniDocument();

    // UTF-8 when the bytes are valid UTF-8, else Windows-1252.
    static IniDocument fromBytes(const QByteArray &bytes);
    // In the encoding read; a Windows-1252 document that has come to hold a character
    // outside that code page is written as UTF-8 rather than lose it.
    QByteArray toBytes() const;
    Encoding encoding() const { return m_encoding; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;

    // Section names as spelt in the file, each once, in file order.
    QStringList sections() const;
    // The keys of a section in file order.
    QStringList keys(const QString &section) const;
    QList<QPair<QString, QString>> sectionValues(const QString &section) const;

    // Raises IniError (with an empty file name) for a name or value that the file cannot
    // hold: an empty name, a line break, a section name with "]", a key with "=" or one
    // that would read back as a comment or section.
    void writeString(const QString &section, const QString &key, const QString &value);
    // True when there was something to remove.
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

private:
    enum class Kind { Other, Section, Entry };
    struct Line
    {
        QString text;
        Kind kind = Kind::Other;
        QString name;  // section name or key, trimmed
        qsizetype valueStart = 0; // Entry: index of the first character after "="
    };
    struct Span
    {
        qsizetype header = -1; // index of the section line, -1 when missing
        qsizetype end = -1;    // one past its last line
    };

    static Line parseLine(const QString &text);
    Span findSection(const QString &section) const;
    qsizetype findKey(const Span &span, const QString &key) const;

    QList<Line> m_lines;
    QString m_eol;
    bool m_finalEol = true;
    Encoding m_encoding = Encoding::Utf8;
};

} // namespace vireo::os
