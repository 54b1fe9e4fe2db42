/*
 * Offers a fixed list of items and stores the text value paired with the chosen one. The pairing
 * is by position: entry i of m_values belongs to item i. showField looks the field's text up among
 * the values, and choose writes the value and shows the field again, whether or not the write
 * succeeded.
 */
#include "vireo/ui/DBPickList.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/ui/UiMessages.h"

#include <QKeyEvent>

namespace vireo::ui {

DBPickList::DBPickList(QWidget *parent) : QComboBox(parent), DataAware(this)
{
    setEditable(false);
    m_link->onRead = [this] { showField(); };
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            choose(index);
    });
}

void DBPickList::setItems(const QStringList &items, const QStringList &values)
{
    m_loading = true;
    clear();
    addItems(items);
    // Without separate values, each item is stored as it is shown.
    m_values = values.isEmpty() ? items : values;
    m_loading = false;
    showField();
}

void DBPickList::showField()
{
    m_loading = true;
    const db::Field *f = m_link->field();
    int at = -1;
    if (f) {
        // An empty item stands for a null field as well.
        const QString v = f->isNull() ? QString() : f->asString();
        at = int(m_values.indexOf(v));
    }
    // With 2 items and 3 values, a match at position 2 has no item and shows as no selection.
    setCurrentIndex(at < count() ? at : -1);
    m_loading = false;
}

bool DBPickList::choose(int index)
{
    db::Field *f = m_link->field();
    // edit() is tested last, so a bad index does not start an edit.
    if (!f || index < 0 || index >= m_values.size() || !m_link->edit()) {
        showField();
        return false;
    }
    const QString value = m_values.at(index);
    const bool ok = UiMessages::guard([&] { f->setText(value); });
    showField();
    return ok;
}

void DBPickList::keyPressEvent(QKeyEvent *event)
{
    if (m_link->refusesListKey(event))
        return;
    QComboBox::keyPressEvent(event);
}

void DBPickList::showPopup()
{
    if (m_link->canModify())
        QComboBox::showPopup();
}

} // namespace vireo::ui
