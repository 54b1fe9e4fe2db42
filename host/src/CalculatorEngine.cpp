/*
 * Runs a pocket calculator key by key, without operator precedence: 2 + 3 * 4 gives 20. The typed
 * text and its numeric value are kept side by side, and an operation stores the value as left
 * operand until the next operation or equals applies it. An empty entry means the value is a
 * result or was set from outside. After an error most keys do nothing until a digit, the decimal
 * point or a clear starts afresh.
 */
#include "vireo/host/CalculatorEngine.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vireo::host {

CalculatorEngine::CalculatorEngine(double value, QChar decimalSeparator) : m_value(value), m_separator(decimalSeparator)
{
}

void CalculatorEngine::setValue(double value)
{
    m_value = value;
    m_entry.clear();
    m_error = false;
}

void CalculatorEngine::startEntry()
{
    if (m_error)
        clear();
}

void CalculatorEngine::digit(int d)
{
    startEntry();
    if (d < 0 || d > 9)
        return;
    // A lone zero, signed or not, gives way to the digit ("-05" is "-5").
    if (m_entry == u"0"_s)
        m_entry.clear();
    else if (m_entry == u"-0"_s)
        m_entry = u"-"_s;
    // The limit counts characters, so a sign and a decimal point use up two of the 15.
    if (m_entry.size() >= 15)
        return;
    m_entry += QChar(u'0' + d);
    m_value = m_entry.toDouble();
}

void CalculatorEngine::decimalPoint()
{
    startEntry();
    if (m_entry.contains(u'.'))
        return;
    if (m_entry.isEmpty())
        m_entry = u"0"_s;
    m_entry += u'.';
    m_value = m_entry.toDouble();
}

void CalculatorEngine::applyPending()
{
    if (m_pending.isNull())
        return;
    double result = m_value;
    switch (m_pending.unicode()) {
    case u'+':
        result = m_left + m_value;
        break;
    case u'-':
        result = m_left - m_value;
        break;
    case u'*':
        result = m_left * m_value;
        break;
    case u'/':
        // A zero divisor drops the operation and sets the error before any division is done.
        if (m_value == 0) {
            m_error = true;
            m_pending = QChar();
            m_entry.clear();
            return;
        }
        result = m_left / m_value;
        break;
    default:
        break;
    }
    m_value = result;
    m_pending = QChar();
}

void CalculatorEngine::operation(QChar op)
{
    if (m_error)
        return;
    // A second operation in a row only replaces the first.
    if (!m_entry.isEmpty() || m_pending.isNull())
        applyPending();
    if (m_error)
        return;
    m_left = m_value;
    m_pending = op;
    m_entry.clear();
}

void CalculatorEngine::equals()
{
    if (m_error)
        return;
    applyPending();
    m_entry.clear();
}

void CalculatorEngine::percent()
{
    if (m_error)
        return;
    // With an operation pending the percentage is taken of the left operand: 200 + 10 % makes the
    // value 20, and equals then gives 220.
    m_value = m_pending.isNull() ? m_value / 100 : m_left * m_value / 100;
    m_entry.clear();
}

void CalculatorEngine::negate()
{
    if (m_error)
        return;
    m_value = -m_value;
    if (!m_entry.isEmpty())
        m_entry = m_entry.startsWith(u'-') ? m_entry.mid(1) : u"-"_s + m_entry;
}

void CalculatorEngine::backspace()
{
    if (m_error || m_entry.isEmpty())
        return;
    m_entry.chop(1);
    // Deleting the digit of "-5" leaves a bare sign, which is no number, so the entry is emptied
    // and the value becomes 0.
    if (m_entry == u"-"_s)
        m_entry.clear();
    m_value = m_entry.isEmpty() ? 0 : m_entry.toDouble();
}

void CalculatorEngine::clearEntry()
{
    // The left operand and the pending operation survive: 8 + 5, clear entry, 3, equals gives 11.
    m_error = false;
    m_entry.clear();
    m_value = 0;
}

void CalculatorEngine::clear()
{
    clearEntry();
    m_left = 0;
    m_pending = QChar();
}

QString CalculatorEngine::display() const
{
    if (m_error)
        return u"Erro"_s;
    QString text = m_entry.isEmpty() ? QString::number(m_value, 'g', 15) : m_entry;
    if (text == u"-0"_s)
        text = u"0"_s;
    text.replace(u'.', m_separator);
    return text;
}

} // namespace vireo::host
