#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace vireo::test {

// Reads back what a spreadsheet export wrote: the parts of the .xlsx zip archive and the
// cells of its first worksheet (shared strings resolved).
class XlsxReader
{
public:
    struct Cell
    {
        QString type;  // "s" shared string, "n" number (also dates), "str", "inlineStr"...
        QString text;  // the string, or the number as written
        int style = 0; // index into the workbook's cell formats
        double number() const { return text.toDouble(); }
    };

    // False when the file is not a readable zip of a workbook.
    bool open(const QString &fileName);

    // A zip entry's contents, inflated.
    std::optional<QByteArray> part(const QString &name) const;
    // "A1" style references of the first worksheet.
    std::optional<Cell> cell(const QString &reference) const;
    int rowCount() const { return m_rows; }
    // Number format code of a cell's style (from styles.xml), empty for "General".
    QString numberFormat(int style) const;
    // Merged ranges, "A2:D2".
    const QStringList &mergedRanges() const { return m_merged; }

private:
    QMap<QString, QByteArray> m_parts;
    QMap<QString, Cell> m_cells;
    QStringList m_merged;
    QMap<int, QString> m_formatCodes; // numFmtId -> code
    QList<int> m_styleFormats;        // xf index -> numFmtId
    int m_rows = 0;
};

} // namespace vireo::test
