#pragma once

#include "vireo/ui/DBSpinEdit.h"

namespace vireo::ui {

using namespace Qt::StringLiterals;

// A money or area edit bound to a number field: no buttons, two decimals, and while not
// focused the value drawn with its picture (",0.00" unless set; the field's own display
// format wins when it has one).
class DBCurrencyEdit : public DBSpinEdit
{
    Q_OBJECT

public:
    explicit DBCurrencyEdit(QWidget *parent = nullptr);

    const QString &displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &format);

protected:
    QString displayString(const db::Field &field) const override;

private:
    QString m_format = u",0.00"_s;
};

} // namespace vireo::ui
