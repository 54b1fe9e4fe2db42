/*
 * A spin box for a number kept in a bound field. Typed text goes to the field as it stands, while
 * a step parses the text, adds the increment and puts the formatted result back. showField and
 * stepBy set the text with m_loading up, so that neither is taken for typing.
 */
#include "vireo/ui/DBSpinEdit.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/db/FormatSettings.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vireo::ui {

DBSpinEdit::DBSpinEdit(QWidget *parent) : QAbstractSpinBox(parent), DataAware(this)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    m_link->onRead = [this] { showField(); };
    m_link->onWrite = [this] {
        if (db::Field *f = m_link->field())
            f->setText(lineEdit()->text());
    };
    m_link->onStateChanged = [this] { QAbstractSpinBox::setReadOnly(m_link->showsReadOnly()); };
    m_link->onSelectAll = [this] { selectAll(); };
    // Runs the single character through validate, so typing and validation follow one rule.
    m_link->acceptsCharacter = [this](QChar c) {
        QString typed(c);
        int at = 0;
        return validate(typed, at) != QValidator::Invalid;
    };
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_loading)
            m_link->controlEdited();
    });
    m_link->onStateChanged();
}

QString DBSpinEdit::text() const { return lineEdit()->text(); }

void DBSpinEdit::setRange(double minimum, double maximum)
{
    // Bounds given the wrong way round are swapped, since std::clamp needs the lower one first.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
}

QString DBSpinEdit::displayString(const db::Field &field) const { return field.displayText(); }

void DBSpinEdit::showField()
{
    const db::Field *f = m_link->field();
    m_loading = true;
    // With the focus in a field that can be modified, the text for editing is shown; otherwise the
    // formatted text.
    if (!f)
        lineEdit()->setText(QString());
    else
        lineEdit()->setText(hasFocus() && m_link->canModify() ? f->text() : displayString(*f));
    m_loading = false;
}

std::optional<double> DBSpinEdit::currentValue() const
{
    // Without a data set the current global formats decide how the text is read.
    const auto &formats = m_link->dataSet() ? m_link->dataSet()->formatSettings() : db::FormatSettings::current();
    return formats.parseFloat(lineEdit()->text());
}

QAbstractSpinBox::StepEnabled DBSpinEdit::stepEnabled() const
{
    if (isReadOnly() || !m_link->canModify())
        return StepNone;
    const auto v = currentValue();
    // Text that is not a number allows both directions, because stepBy then counts from 0.
    if (!v)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (*v < m_max)
        e |= StepUpEnabled;
    if (*v > m_min)
        e |= StepDownEnabled;
    return e;
}

void DBSpinEdit::stepBy(int steps)
{
    if (!m_link->edit())
        return;
    const auto &formats = m_link->dataSet()->formatSettings();
    // With 9.5 shown, an increment of 1 and a maximum of 10, a step up gives 10.5, which is cut to
    // 10.
    double v = currentValue().value_or(0.0) + steps * m_increment;
    v = std::clamp(v, m_min, m_max);
    // Removes the drift of binary fractions: with 2 decimals, 0.30000000000000004 is scaled to
    // about 30, rounded and divided back to 0.3. The picture for 2 decimals is "0.00".
    const double scale = std::pow(10.0, m_decimals);
    v = std::round(v * scale) / scale;
    const QString picture = m_decimals > 0 ? u"0."_s + QString(m_decimals, u'0') : u"0"_s;
    m_loading = true;
    lineEdit()->setText(formats.formatFloat(v, picture));
    m_loading = false;
    // setText does not raise textEdited, so the link has to be told directly.
    m_link->setModified();
}

QValidator::State DBSpinEdit::validate(QString &input, int &) const
{
    const auto &formats = db::FormatSettings::current();
    // Looks at the characters only, so a lone minus sign on the way to -5 is let through.
    for (const QChar c : input)
        if (!(c.isDigit() || c == formats.decimalSeparator || c == u'-' || c == u'+' || c == u' '))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void DBSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_link->keyPress(event))
        return;
    QAbstractSpinBox::keyPressEvent(event);
}

void DBSpinEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusInEvent(event);
    m_link->enter();
}

void DBSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusOutEvent(event);
    m_link->leave(event);
}

} // namespace vireo::ui
