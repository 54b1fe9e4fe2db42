#pragma once

#include "vireo/db/Value.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <vector>

namespace vireo::ui {

// A grid's shown columns and its rows in display order, as texts (what the screen shows) and
// values, for exporting and printing without the widget.
struct GridSnapshot
{
    enum class ValueKind { Text, Number, Date };
    enum class RowKind { Data, Group, Footer };

    struct Column
    {
        QString fieldName;
        QString caption;
        int width = 100; // pixels on screen
        Qt::Alignment alignment = Qt::AlignLeft;
        // Number and date cells keep their value; a column whose text is made by the owner
        // (a drawn number, a code's name) counts as text.
        ValueKind kind = ValueKind::Text;
        QString format; // number or date picture of the texts ("#,##0.00", "dd/mm/yyyy")
    };
    struct Row
    {
        RowKind kind = RowKind::Data;
        int level = 0;  // group depth
        QString text;   // a group row's caption
        QStringList texts;             // one per column (data and footer rows)
        std::vector<db::Value> values; // one per column (data rows)
    };

    std::vector<Column> columns;
    std::vector<Row> rows;
    QStringList footer; // summary footer, one per column
    bool hasFooter = false;

    int dataRowCount() const;
};

} // namespace vireo::ui
