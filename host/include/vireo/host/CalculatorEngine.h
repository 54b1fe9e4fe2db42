#pragma once

#include <QChar>
#include <QString>

namespace vireo::host {

// The pocket calculator behind the calculator window: an entry being typed, a pending
// operation and its left operand, as a four-function calculator works (2 + 3 × 4 = gives
// 20). Division by zero shows "Erro" until the next clear or digit.
class CalculatorEngine
{
public:
    explicit CalculatorEngine(double value = 0, QChar decimalSeparator = u',');

    void digit(int d);
    void decimalPoint();
    // '+', '-', '*', '/'.
    void operation(QChar op);
    void equals();
    // Percent of the left operand (or of 100 without one).
    void percent();
    void negate();
    void backspace();
    void clearEntry();
    void clear();

    double value() const { return m_value; }
    void setValue(double value);
    QString display() const;
    bool hasError() const { return m_error; }

private:
    void startEntry();
    void applyPending();

    double m_value = 0;      // what the display shows
    QString m_entry;         // the digits being typed ("" when the display shows a result)
    double m_left = 0;
    QChar m_pending;         // null when there is no pending operation
    bool m_error = false;
    QChar m_separator;
};

} // namespace vireo::host
