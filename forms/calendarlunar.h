// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QObject>

class QCalendarWidget;

// The lunar date on a month calendar, in tooltips: over the day under the
// mouse (after what the day's own mark says, if anything), and over the rest
// of the calendar for the selected day. Qt's calendar gives a tooltip only
// to days with a text format of their own, so the day under the mouse is
// worked out here from its cell.
class CalendarLunar : public QObject
{
    Q_OBJECT
public:
    explicit CalendarLunar(QCalendarWidget *calendar);

    // The day shown in the cell at `row` and `column` of the calendar's
    // table, which holds `number`: a cell of the first two weeks showing a
    // late number belongs to the month before, one of the last two weeks
    // showing an early number to the month after.
    static QDate dayOfCell(int year, int month, int row, int number);
    // The tooltip of `day`: its own (the mark's) first, if any.
    static QString tip(const QString &own, const QDate &day);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCalendarWidget *m_calendar;
    QWidget *m_cells = nullptr;
};
