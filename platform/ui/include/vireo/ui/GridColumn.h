#pragma once

#include "vireo/db/Value.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

namespace vireo::db {
class Field;
struct FormatSettings;
} // namespace vireo::db

namespace vireo::ui {

enum class SummaryKind { None, Count, Sum, Min, Max, Average };

// How a cell of the column is edited in place.
enum class ColumnEditor { Text, PickList, Memo };

// A column of a DataGrid, bound to a field of the grid's data set by name. Caption, width
// and format fall back to the field's own when left empty.
class GridColumn
{
public:
    explicit GridColumn(const QString &fieldName);
    GridColumn(const GridColumn &) = delete;
    GridColumn &operator=(const GridColumn &) = delete;

    const QString &fieldName() const { return m_fieldName; }

    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // Pixels; 0 takes the field's display width.
    int width() const { return m_width; }
    void setWidth(int width);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    // Number or date picture ("#,##0.00", ",0.00", "dd/mm/yyyy"); empty: the field's.
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);
    // 0: numbers to the right, the rest to the left.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // The text shown for a value, given the text the field would show (a number drawn
    // with its punctuation, a code shown as its name). Used on screen, in exports and print.
    using TextHook = std::function<QString(const db::Value &value, const QString &text)>;
    void setCustomText(TextHook hook);
    bool hasCustomText() const { return bool(m_customText); }

    // A locked column cannot be taken out of the column chooser (and is hidden while locked).
    bool isChooserLocked() const { return m_chooserLocked; }
    void setChooserLocked(bool locked);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isSortable() const { return m_sortable; }
    void setSortable(bool sortable) { m_sortable = sortable; }
    bool isGroupable() const { return m_groupable; }
    void setGroupable(bool groupable) { m_groupable = groupable; }

    SummaryKind summary() const { return m_summary; }
    // The picture of the summary value; empty: the column's display format.
    const QString &summaryFormat() const { return m_summaryFormat; }
    void setSummary(SummaryKind kind, const QString &format = QString());

    ColumnEditor editor() const { return m_editor; }
    // A list of texts shown for the values stored (same length).
    void setPickList(const QStringList &items, const QStringList &values);
    const QStringList &pickItems() const { return m_pickItems; }
    const QStringList &pickValues() const { return m_pickValues; }
    // A multi-line editor; maxLength 0: the field's size.
    void setMemoEditor(int maxLength = 0);
    int maxLength() const { return m_maxLength; }

    // The caption to show: the column's, else the field's label, else the field name.
    QString effectiveCaption(const db::Field *field) const;
    Qt::Alignment effectiveAlignment(const db::Field *field) const;
    // Text of a value of the field in this column (format, pick list and hook applied);
    // fieldText is what the field itself would show for it.
    QString cellText(const db::Field *field, const db::Value &value, const QString &fieldText) const;
    // A summary value written with the summary picture.
    QString summaryText(const db::Field *field, const db::Value &value) const;

    // The grid listens to changes of the column.
    void setChangeHandler(std::function<void(GridColumn *)> handler) { m_changed = std::move(handler); }

private:
    void changed();

    QString m_fieldName;
    QString m_caption;
    int m_width = 0;
    bool m_visible = true;
    QString m_displayFormat;
    Qt::Alignment m_alignment;
    TextHook m_customText;
    bool m_chooserLocked = false;
    bool m_readOnly = false;
    bool m_sortable = true;
    bool m_groupable = true;
    SummaryKind m_summary = SummaryKind::None;
    QString m_summaryFormat;
    ColumnEditor m_editor = ColumnEditor::Text;
    QStringList m_pickItems;
    QStringList m_pickValues;
    int m_maxLength = 0;
    std::function<void(GridColumn *)> m_changed;
};

} // namespace vireo::ui
