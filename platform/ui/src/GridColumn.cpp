/*
 * Holds one grid column's display settings and turns field values into the texts of its cells and
 * summaries. Caption, alignment and summary picture fall back to the data field when the column
 * has none of its own; the caller passes that field in, and it may be null. Changes are reported
 * through one optional callback that receives the column itself. Number and date formats come from
 * the field's data set, or from the current settings without one.
 */
#include "vireo/ui/GridColumn.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/db/FormatSettings.h"

namespace vireo::ui {

GridColumn::GridColumn(const QString &fieldName) : m_fieldName(fieldName) {}

void GridColumn::changed()
{
    if (m_changed)
        m_changed(this);
}

void GridColumn::setCaption(const QString &caption)
{
    m_caption = caption;
    changed();
}

void GridColumn::setWidth(int width)
{
    // A listener that sets the same width again from inside the callback gets no second call.
    if (width == m_width)
        return;
    m_width = width;
    changed();
}

void GridColumn::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    changed();
}

void GridColumn::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    changed();
}

void GridColumn::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    changed();
}

void GridColumn::setCustomText(TextHook hook)
{
    m_customText = std::move(hook);
    changed();
}

void GridColumn::setChooserLocked(bool locked)
{
    if (locked == m_chooserLocked)
        return;
    m_chooserLocked = locked;
    // Locking sets the flag directly, so listeners hear one change, not two. Unlocking leaves the
    // column hidden until setVisible(true).
    if (locked)
        m_visible = false;
    changed();
}

void GridColumn::setSummary(SummaryKind kind, const QString &format)
{
    m_summary = kind;
    m_summaryFormat = format;
    changed();
}

// The lists pair up by position: with items Yes, No and values Y, N, a stored N is found at 1 and
// shown as No.
void GridColumn::setPickList(const QStringList &items, const QStringList &values)
{
    m_editor = ColumnEditor::PickList;
    m_pickItems = items;
    m_pickValues = values;
    changed();
}

void GridColumn::setMemoEditor(int maxLength)
{
    m_editor = ColumnEditor::Memo;
    m_maxLength = maxLength;
}

QString GridColumn::effectiveCaption(const db::Field *field) const
{
    if (!m_caption.isEmpty())
        return m_caption;
    return field ? field->displayLabel() : m_fieldName;
}

Qt::Alignment GridColumn::effectiveAlignment(const db::Field *field) const
{
    if (m_alignment != Qt::Alignment())
        return m_alignment;
    // A pick list shows item texts, so a numeric code behind it is not right-aligned.
    if (field && field->isNumeric() && m_editor != ColumnEditor::PickList)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

namespace {

QString formatWith(const db::Field *field, const db::Value &value, const QString &picture)
{
    const auto &formats = field && field->dataSet() ? field->dataSet()->formatSettings() : db::FormatSettings::current();
    if (field && field->isNumeric())
        return formats.formatFloat(value.toDouble(), picture);
    if (field && field->isDateTime())
        return formats.formatDateTime(value.toDateTime(), picture);
    return QString();
}

} // namespace

QString GridColumn::cellText(const db::Field *field, const db::Value &value, const QString &fieldText) const
{
    QString text = fieldText;
    if (m_editor == ColumnEditor::PickList) {
        // A null, an unlisted value or one without a matching item keeps the field's own text.
        const qsizetype at = m_pickValues.indexOf(value.toString());
        if (!db::isNull(value) && at >= 0 && at < m_pickItems.size())
            text = m_pickItems.at(at);
    } else if (!m_displayFormat.isEmpty() && !db::isNull(value) && field && (field->isNumeric() || field->isDateTime())) {
        text = formatWith(field, value, m_displayFormat);
    }
    // The hook runs last and receives the text already mapped or formatted.
    if (m_customText)
        text = m_customText(value, text);
    return text;
}

QString GridColumn::summaryText(const db::Field *field, const db::Value &value) const
{
    if (db::isNull(value))
        return QString();
    if (m_summary == SummaryKind::Count)
        return QString::number(value.toLongLong());
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // The first non-empty picture wins: summary, then column, then field.
    const QString picture = !m_summaryFormat.isEmpty() ? m_summaryFormat
                            : !m_displayFormat.isEmpty() ? m_displayFormat
                            : field ? field->displayFormat() : QString();
    if (field && field->isDateTime())
        return formatWith(field, value, picture);
    // formatWith gives an empty text unless the field is numeric or a date, so the remaining
    // summaries are formatted as numbers here.
    const auto &formats = field && field->dataSet() ? field->dataSet()->formatSettings() : db::FormatSettings::current();
    return formats.formatFloat(value.toDouble(), picture);
}

} // namespace vireo::ui
