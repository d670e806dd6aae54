// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/calendarlunar.h"

#include "store/lunardate.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHelpEvent>
#include <QTextCharFormat>
#include <QToolTip>

// Parented to the calendar, so it is deleted with it. The day cells are found by the object name
// of Qt's own table view; if none is found, `m_cells` stays null, no filter is installed, and only
// the selected day's tooltip is given.
CalendarLunar::CalendarLunar(QCalendarWidget *calendar) : QObject(calendar), m_calendar(calendar)
{
    if (auto *view = calendar->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"))) {
        m_cells = view->viewport();
        m_cells->installEventFilter(this);
    }
    // The tooltip of the calendar as a whole is the selected day's lunar date, set once here and
    // again after each change of selection.
    const auto showSelected = [this] { m_calendar->setToolTip(lunarText(m_calendar->selectedDate())); };
    connect(calendar, &QCalendarWidget::selectionChanged, this, showSelected);
    showSelected();
}

// For March 2024, row 1 showing 26 gives February 26, row 5 showing 3 gives April 3, and row 3
// showing 15 gives March 15.
QDate CalendarLunar::dayOfCell(int year, int month, int row, int number)
{
    const QDate first(year, month, 1);
    // Row 0 holds the names of the weekdays; six weeks follow.
    if (row <= 2 && number > 20)
        return first.addMonths(-1).addDays(number - 1);
    if (row >= 5 && number < 15)
        return first.addMonths(1).addDays(number - 1);
    return first.addDays(number - 1);
}

QString CalendarLunar::tip(const QString &own, const QDate &day)
{
    const QString lunar = lunarText(day);
    return own.isEmpty() ? lunar : own + u'\n' + lunar;
}

bool CalendarLunar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_cells || event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    auto *help = static_cast<QHelpEvent *>(event);
    auto *view = qobject_cast<QAbstractItemView *>(m_cells->parentWidget());
    const QModelIndex cell = view ? view->indexAt(help->pos()) : QModelIndex();
    bool isNumber = false;
    // Parsed with the current locale, as the cell shows its number; a cell that holds no number
    // falls through like an invalid one.
    const int number = QLocale().toInt(cell.data(Qt::DisplayRole).toString(), &isNumber);
    if (!cell.isValid() || !isNumber || cell.row() == 0)
        return QObject::eventFilter(watched, event); // the weekdays' row: the calendar's own tooltip
    const QDate day = dayOfCell(m_calendar->yearShown(), m_calendar->monthShown(), cell.row(), number);
    // The day's own tooltip comes from its text format, such as a mark's. Returning true keeps the
    // calendar from showing its own tooltip as well.
    QToolTip::showText(help->globalPos(), tip(m_calendar->dateTextFormat(day).toolTip(), day), m_cells);
    return true;
}
