/*
 * Offers the rows of a list source as choices and stores the key of the chosen row in the bound
 * field. reloadList fills the items with the text to show and keeps each key as item data;
 * showField finds the item for the field's value; choose writes the picked key and shows the field
 * again. While the code itself fills or moves the list, m_loading is up and activated is ignored.
 */
#include "vireo/ui/DBLookupCombo.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/ui/UiMessages.h"

#include <QKeyEvent>
#include <QTimer>

namespace vireo::ui {

DBLookupCombo::DBLookupCombo(QWidget *parent) : QComboBox(parent), DataAware(this)
{
    setEditable(false);
    m_link->onRead = [this] { showField(); };
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            choose(index);
    });
}

// Qt would cut these connections only in the QObject destructor, after the members of this class
// are gone.
DBLookupCombo::~DBLookupCombo()
{
    for (const auto &c : std::as_const(m_listConnections))
        disconnect(c);
}

void DBLookupCombo::setListSource(db::DataSource *source)
{
    // The old source must be let go first, or its changes would go on reloading this list.
    for (const auto &c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    m_listSource = source;
    if (source) {
        using S = db::DataSource;
        m_listConnections << connect(source, &S::rowsReset, this, [this] { scheduleReload(); });
        m_listConnections << connect(source, &S::rowUpdated, this, [this] { scheduleReload(); });
        m_listConnections << connect(source, &S::activeChanged, this, [this] { scheduleReload(); });
        m_listConnections << connect(source, &S::rowInserted, this, [this] { scheduleReload(); });
        m_listConnections << connect(source, &S::rowRemoved, this, [this] { scheduleReload(); });
        m_listConnections << connect(source, &S::rowsFetched, this, [this] { scheduleReload(); });
        m_listConnections << connect(source, &S::dataSetChanged, this, [this] { scheduleReload(); });
    }
    reloadList();
}

void DBLookupCombo::setKeyField(const QString &name)
{
    m_keyField = name;
    reloadList();
}

void DBLookupCombo::setListField(const QString &name)
{
    m_listField = name;
    reloadList();
}

// Gathers a burst of signals into one reload: the first starts the timer, the rest find the flag
// up, and the list is read once control returns to the event loop.
void DBLookupCombo::scheduleReload()
{
    if (m_reloadScheduled)
        return;
    m_reloadScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_reloadScheduled = false;
        reloadList();
    });
}

void DBLookupCombo::reloadList()
{
    m_reloadScheduled = false;
    m_loading = true;
    clear();
    db::DataSet *ds = m_listSource ? m_listSource->dataSet() : nullptr;
    const db::Field *key = ds && ds->isActive() ? ds->findField(m_keyField) : nullptr;
    // With no list field named, the key itself is shown.
    const db::Field *shown = ds && ds->isActive() ? ds->findField(m_listField.isEmpty() ? m_keyField : m_listField) : nullptr;
    if (key && shown) {
        // The list is read whole: it is a list of choices, not a result to page through.
        UiMessages::guard([ds] { ds->fetchAll(); });
        for (int r = 0; r < ds->fetchedRowCount(); ++r)
            addItem(ds->displayTextAt(r, shown), ds->valueAt(r, key));
    }
    m_loading = false;
    // Refilling lost the selection, so the item for the field's value is looked up again.
    showField();
}

void DBLookupCombo::showField()
{
    m_loading = true;
    const db::Field *f = m_link->field();
    int at = -1;
    if (f && !f->isNull()) {
        const db::Value v = f->value();
        // Falls back to comparing text, so a number 5 in the list matches a field holding "5". A
        // null field, or a value not in the list, leaves nothing selected.
        for (int i = 0; i < count(); ++i)
            if (itemData(i) == v || itemData(i).toString() == v.toString()) {
                at = i;
                break;
            }
    }
    setCurrentIndex(at);
    m_loading = false;
}

// An index below 0 clears the field. Each way out passes through showField, so after a refused
// edit the box returns to what the field holds.
bool DBLookupCombo::choose(int index)
{
    db::Field *f = m_link->field();
    if (!f || !m_link->edit()) {
        showField();
        return false;
    }
    const bool ok = UiMessages::guard([&] {
        if (index < 0)
            f->clear();
        else
            f->setValue(itemData(index));
    });
    showField();
    return ok;
}

void DBLookupCombo::keyPressEvent(QKeyEvent *event)
{
    // The clear key is tested first, before the link or the base class can take it.
    if (!m_clearKey.isEmpty() && QKeySequence(event->keyCombination()) == m_clearKey) {
        choose(-1);
        event->accept();
        return;
    }
    if (m_link->refusesListKey(event))
        return;
    QComboBox::keyPressEvent(event);
}

void DBLookupCombo::showPopup()
{
    if (m_link->canModify())
        QComboBox::showPopup();
}

} // namespace vireo::ui
