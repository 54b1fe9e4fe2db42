/*
 * Shows a field as a check box: reads go through showField(), and a user's toggle goes through
 * nextCheckState(), which writes the field and then shows it again. The box therefore follows the
 * field even when a write fails.
 */
#include "vireo/ui/DBCheckBox.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/ui/UiMessages.h"

namespace vireo::ui {

namespace {

bool listed(const QString &values, const QString &value)
{
    for (const QString &v : values.split(u';'))
        if (v.trimmed().compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent), DataAware(this)
{
    m_link->onRead = [this] { showField(); };
}

void DBCheckBox::setValueChecked(const QString &value)
{
    m_checked = value;
    showField();
}

void DBCheckBox::setValueUnchecked(const QString &value)
{
    m_unchecked = value;
    showField();
}

void DBCheckBox::showField()
{
    const db::Field *f = m_link->field();
    // Keeps a change that comes from the data from being signalled like a user's toggle.
    const QSignalBlocker block(this);
    if (!f || f->isNull()) {
        setCheckState(Qt::Unchecked);
        return;
    }
    if (f->dataType() == db::FieldType::Boolean) {
        setCheckState(f->asBoolean() ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // The unchecked values are not consulted here: text missing from m_checked shows as unchecked.
    setCheckState(listed(m_checked, f->asString()) ? Qt::Checked : Qt::Unchecked);
}

void DBCheckBox::nextCheckState()
{
    if (!m_link->canModify() || !m_link->edit())
        return;
    db::Field *f = m_link->field();
    if (!f)
        return;
    const bool check = checkState() != Qt::Checked;
    // The first entry is the one written: with "Y;1", checking writes "Y", though "1" also shows
    // as checked.
    const QString first = (check ? m_checked : m_unchecked).section(u';', 0, 0).trimmed();
    UiMessages::guard([&] {
        if (f->dataType() == db::FieldType::Boolean)
            f->setValue(check);
        else
            f->setText(first);
    });
    showField();
}

} // namespace vireo::ui
