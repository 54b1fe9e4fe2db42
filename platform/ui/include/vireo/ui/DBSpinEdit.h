#pragma once

#include "vireo/ui/DataAware.h"

#include <QAbstractSpinBox>

#include <limits>
#include <optional>

namespace vireo::ui {

// A number edit bound to a field, with up and down buttons (and the arrow keys) that step the
// value by the increment within the range. What was typed or stepped goes into the field when
// the edit is left, as in DBEdit; an empty edit writes null.
class DBSpinEdit : public QAbstractSpinBox, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit DBSpinEdit(QWidget *parent = nullptr);

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    void setRange(double minimum, double maximum);
    double increment() const { return m_increment; }
    void setIncrement(double step) { m_increment = step; }
    // Decimals of stepped values (0: whole numbers).
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals) { m_decimals = decimals; }

    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    QString text() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // The text shown while the edit is not focused.
    virtual QString displayString(const db::Field &field) const;
    void showField();


private:
    std::optional<double> currentValue() const;

    double m_min = std::numeric_limits<double>::lowest();
    double m_max = std::numeric_limits<double>::max();
    double m_increment = 1;
    int m_decimals = 0;
    bool m_loading = false;
};

} // namespace vireo::ui
