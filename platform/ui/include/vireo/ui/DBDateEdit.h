#pragma once

#include "vireo/ui/DBEdit.h"

class QCalendarWidget;
class QFrame;

namespace vireo::ui {

// A DBEdit for a date field: typed as day/month/year (with the program's separators, the year
// may be short or left out), empty for no date, or picked from a calendar that drops down from
// the edit's button (or Alt+Down, F4).
class DBDateEdit : public DBEdit
{
    Q_OBJECT

public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    void showCalendar();
    // The calendar's choice, as a click on a day makes it.
    void pickDate(const QDate &date);
    QCalendarWidget *calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void writeField() override;

private:
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
};

} // namespace vireo::ui
