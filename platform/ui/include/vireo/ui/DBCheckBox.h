#pragma once

#include "vireo/ui/FieldDataLink.h"

#include <QCheckBox>

namespace vireo::ui {

// A check box bound to a field that holds one value when checked and another when not ("T"
// and "F" unless set; a boolean field holds true and false). Either value may list several
// spellings separated by ";" (the first is written). Toggling writes the field at once.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
    // Found by name, so that a page can open the data sets its controls show.
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    db::DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(db::DataSource *source) { m_link->setDataSource(source); }
    const QString &dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    db::Field *field() const { return m_link->field(); }
    FieldDataLink *dataLink() const { return m_link; }

    const QString &valueChecked() const { return m_checked; }
    void setValueChecked(const QString &value);
    const QString &valueUnchecked() const { return m_unchecked; }
    void setValueUnchecked(const QString &value);

    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

protected:
    void nextCheckState() override;

private:
    void showField();

    FieldDataLink *m_link;
    QString m_checked = QStringLiteral("T");
    QString m_unchecked = QStringLiteral("F");
};

} // namespace vireo::ui
