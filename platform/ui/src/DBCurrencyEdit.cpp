/*
 * A spin edit for amounts, without arrows and with a step of 0, that can bring its own display
 * format.
 */
#include "vireo/ui/DBCurrencyEdit.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/db/FormatSettings.h"

namespace vireo::ui {

DBCurrencyEdit::DBCurrencyEdit(QWidget *parent) : DBSpinEdit(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDecimals(2);
    setIncrement(0);
}

void DBCurrencyEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    showField();
}

QString DBCurrencyEdit::displayString(const db::Field &field) const
{
    // The field's own format or onGetText wins; m_format serves only numeric fields with a value
    // and neither of these.
    if (field.isNull() || !field.displayFormat().isEmpty() || m_format.isEmpty() || !field.isNumeric() || field.onGetText)
        return field.displayText();
    return field.dataSet()->formatSettings().formatFloat(field.asFloat(), m_format);
}

} // namespace vireo::ui
