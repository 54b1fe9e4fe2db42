/*
 * Edits a date field by typing or from a popup calendar. Typed text has its separators put in by
 * writeField() and then takes DBEdit's usual path, while a day picked in the calendar is written
 * by pickDate() straight to the field as a value.
 */
#include "vireo/ui/DBDateEdit.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/db/FormatSettings.h"
#include "vireo/ui/TypedDate.h"
#include "vireo/ui/UiMessages.h"
#include "vireo/db/WallClock.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireo::ui {

DBDateEdit::DBDateEdit(QWidget *parent)
    : DBEdit(parent), m_popup(new QFrame(this, Qt::Popup)), m_calendar(new QCalendarWidget(m_popup))
{
    const auto &formats = db::FormatSettings::current();
    // The separators are read once, here, so changing the settings later does not alter what this
    // edit accepts.
    setAllowedCharacters(u"0123456789 "_s + formats.dateSeparator + formats.timeSeparator);
    m_popup->setFrameShape(QFrame::Box);
    auto *box = new QVBoxLayout(m_popup);
    box->setContentsMargins(1, 1, 1, 1);
    box->addWidget(m_calendar);
    m_calendar->setGridVisible(true);
    // The popup is hidden before the write, since pickDate() may have to show an error message.
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        m_popup->hide();
        pickDate(d);
    });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) {
        m_popup->hide();
        pickDate(d);
    });
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, &DBDateEdit::showCalendar);
}

void DBDateEdit::showCalendar()
{
    if (isReadOnly() || !m_link->field())
        return;
    const db::Field *f = m_link->field();
    const QDateTime current = f && !f->isNull() ? f->asDateTime() : QDateTime();
    // An empty field opens the calendar at today.
    m_calendar->setSelectedDate(current.isValid() ? current.date() : QDate::currentDate());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus();
}

void DBDateEdit::pickDate(const QDate &date)
{
    if (!m_link->edit())
        return;
    db::Field *f = m_link->field();
    if (!f)
        return;
    // The time of day the field held stays (dates here may carry one).
    const QDateTime old = f->isNull() ? QDateTime() : f->asDateTime();
    // If the field holds 5 March 14:30 and 9 March is picked, it gets 9 March 14:30; an empty
    // field gets 00:00.
    const QTime time = old.isValid() ? old.time() : QTime(0, 0);
    // guard() shows a failure instead of passing it on, so the link is reset and focus returns in
    // either case.
    UiMessages::guard([&] { f->setValue(db::wallClock(date, time)); });
    m_link->reset();
    setFocus();
}

void DBDateEdit::writeField()
{
    const QString typed = text();
    const QString expanded = expandTypedDate(typed);
    // setText() does not emit textEdited, so this rewrite is not reported to the link as typing.
    if (expanded != typed)
        setText(expanded);
    DBEdit::writeField();
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Taken before DBEdit, which would otherwise offer these keys to the link.
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) || event->key() == Qt::Key_F4) {
        showCalendar();
        event->accept();
        return;
    }
    DBEdit::keyPressEvent(event);
}

} // namespace vireo::ui
