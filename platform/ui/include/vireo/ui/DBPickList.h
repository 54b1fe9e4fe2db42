#pragma once

#include "vireo/ui/FieldDataLink.h"

#include <QComboBox>
#include <QStringList>

namespace vireo::ui {

// A drop-down list of fixed items bound to a field: each item shows a text and stores its
// value (the text itself when no values are given). A field value that is not among the
// values shows as blank.
class DBPickList : public QComboBox
{
    Q_OBJECT
    // Found by name, so that a page can open the data sets its controls show.
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit DBPickList(QWidget *parent = nullptr);

    db::DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(db::DataSource *source) { m_link->setDataSource(source); }
    const QString &dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    db::Field *field() const { return m_link->field(); }
    FieldDataLink *dataLink() const { return m_link; }

    // values empty: the items are the values.
    void setItems(const QStringList &items, const QStringList &values = {});
    const QStringList &values() const { return m_values; }

    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

    // Chooses item index as a user does; false when refused.
    bool choose(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showPopup() override;

private:
    void showField();

    FieldDataLink *m_link;
    QStringList m_values;
    bool m_loading = false;
};

} // namespace vireo::ui
