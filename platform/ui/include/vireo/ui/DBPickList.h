#pragma once

#include "vireo/ui/DataAware.h"

#include <QComboBox>
#include <QStringList>

namespace vireo::ui {

// A drop-down list of fixed items bound to a field: each item shows a text and stores its
// value (the text itself when no values are given). A field value that is not among the
// values shows as blank.
class DBPickList : public QComboBox, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit DBPickList(QWidget *parent = nullptr);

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

    QStringList m_values;
    bool m_loading = false;
};

} // namespace vireo::ui
