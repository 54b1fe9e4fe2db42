#pragma once

#include "vireo/ui/FieldDataLink.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QRadioButton;

namespace vireo::host {

// A framed group of choices bound to a field: the choice whose value the field holds is
// checked; choosing one puts the data set into edit mode and writes its value.
class TDBRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    TDBRadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source) { m_link->setDataSource(source); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    ui::FieldDataLink *dataLink() const { return m_link; }

    // The values written (the items' texts unless set).
    void setValues(const QStringList &values) { m_values = values; }
    int itemIndex() const;
    QRadioButton *button(int index) const { return m_buttons.value(index); }
    // What a click on a choice does.
    void choose(int index);

private:
    void showField();
    ui::FieldDataLink *m_link;
    QList<QRadioButton *> m_buttons;
    QStringList m_values;
};

} // namespace vireo::host
