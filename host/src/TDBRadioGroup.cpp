/*
 * Shows a database field as a group of radio buttons, where each caption is also the value stored.
 * A click writes through the data link to the field, and the buttons are then set again from the
 * field, which alone decides what is checked.
 */
#include "vireo/host/TDBRadioGroup.h"

#include "vireo/db/Field.h"
#include "vireo/ui/UiMessages.h"

#include <QGridLayout>
#include <QRadioButton>

namespace vireo::host {

TDBRadioGroup::TDBRadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent), m_link(new ui::FieldDataLink(this)), m_values(items)
{
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        // Qt's exclusivity would not let the last checked button be cleared, which a null or
        // unlisted value requires.
        b->setAutoExclusive(false);
        // With 3 columns, item 4 lands in row 1, column 1; columns must not be zero.
        grid->addWidget(b, i / columns, i % columns);
        m_buttons << b;
        connect(b, &QRadioButton::clicked, this, [this, i] { choose(i); });
    }
    m_link->onRead = [this] { showField(); };
    m_link->onStateChanged = [this] { showField(); };
}

int TDBRadioGroup::itemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i)->isChecked())
            return i;
    }
    return -1;
}

void TDBRadioGroup::choose(int index)
{
    db::Field *f = m_link->field();
    if (f && index >= 0 && index < m_values.size() && m_link->canModify() && m_link->edit())
        ui::UiMessages::guard([&] { f->setText(m_values.at(index)); });
    // Also undoes the click's own toggle when the edit was refused.
    showField();
}

void TDBRadioGroup::showField()
{
    const db::Field *f = m_link->field();
    const QString value = f && !f->isNull() ? f->asString().trimmed() : QString();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QSignalBlocker block(m_buttons.at(i));
        m_buttons.at(i)->setChecked(!value.isEmpty() && m_values.value(i) == value);
    }
}

} // namespace vireo::host
