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
// are. When a section appears twice, the first one counts, as on Windows. The encoding is
// decided once, on reading; lines that no write touches are written back byte for byte.
class IniDocument
{
public:
    enum class Encoding { Utf8, Utf8WithBom, Windows1252 };

    // An empty document (new files are UTF-8 with the platform's line ends).
    IniDocument();

    // UTF-8 after a byte order mark or when the bytes are valid UTF-8, else Windows-1252.
    static IniDocument fromBytes(const QByteArray &bytes);
    // In the encoding read. A Windows-1252 document whose bytes would read back as UTF-8
    // (its only bytes that UTF-8 refuses were in a value written since) gets the comment
    // line encodingMarker() first, which keeps it Windows-1252.
    QByteArray toBytes() const;
    Encoding encoding() const { return m_encoding; }
    static QString encodingMarker();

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
    // that would read back as a comment or section. A Windows-1252 document given a
    // character outside that code page turns to UTF-8 as a whole rather than lose it.
    void writeString(const QString &section, const QString &key, const QString &value);
    // True when there was something to remove.
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

private:
    enum class Kind { Other, Section, Entry };
    struct Line
    {
        QString text;     // raw decoded
        QByteArray raw;   // the line's bytes without its line end
        QByteArray eol;   // "\n", "\r\n", or empty on a last line without one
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
    QString decode(QByteArrayView raw) const;
    QByteArray encode(const QString &text) const;
    Line makeLine(const QByteArray &raw) const;
    bool holds(const QString &text) const;
    void turnToUtf8();
    void insertLine(qsizetype at, const QString &text);
    void removeLines(qsizetype from, qsizetype count);
    Span findSection(const QString &section) const;
    qsizetype findKey(const Span &span, const QString &key) const;

    QList<Line> m_lines;
    QByteArray m_eol; // for new lines
    Encoding m_encoding = Encoding::Utf8;
};

} // namespace vireo::os
