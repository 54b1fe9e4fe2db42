#pragma once

#include "vireo/ui/DataAware.h"

#include <QCheckBox>

namespace vireo::ui {

using namespace Qt::StringLiterals;

// A check box bound to a field that holds one value when checked and another when not ("T"
// and "F" unless set; a boolean field holds true and false). Either value may list several
// spellings separated by ";" (the first is written). Toggling writes the field at once.
class DBCheckBox : public QCheckBox, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    const QString &valueChecked() const { return m_checked; }
    void setValueChecked(const QString &value);
    const QString &valueUnchecked() const { return m_unchecked; }
    void setValueUnchecked(const QString &value);

    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

protected:
    void nextCheckState() override;

private:
    void showField();

    QString m_checked = u"T"_s;
    QString m_unchecked = u"F"_s;
};

} // namespace vireo::ui
