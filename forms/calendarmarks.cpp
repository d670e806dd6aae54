// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/calendarmarks.h"

#include "forms/diaryfollower.h"
#include "shell/failurepolicy.h"
#include "store/datacontrol.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QTextCharFormat>

namespace {

// The calendar shows six weeks around the month: the days of the months
// before and after that it shows are marked as well.
constexpr int ShownDays = 42;

QDate firstShownDay(const QCalendarWidget *calendar)
{
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    const int back = (first.dayOfWeek() - calendar->firstDayOfWeek() + 7) % 7;
    return first.addDays(-back);
}

} // namespace

CalendarMarks::CalendarMarks(QCalendarWidget *calendar, DataControl &source, DiaryFollower *follower)
    : QObject(calendar), m_calendar(calendar), m_source(source), m_follower(follower)
{
    calendar->installEventFilter(this);
    connect(calendar, &QCalendarWidget::currentPageChanged, this, &CalendarMarks::refresh);
}

bool CalendarMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_calendar && event->type() == QEvent::Show)
        refresh();
    return QObject::eventFilter(watched, event);
}

void CalendarMarks::refresh()
{
    if (!m_calendar->isVisible())
        return;
    const QDate first = firstShownDay(m_calendar);
    QList<QDate> days;
    if (!runHandler(Activity::LoadingDay, [&] {
            if (!m_follower || m_follower->follow())
                days = m_source.daysWithEntries(first, first.addDays(ShownDays - 1));
        }))
        days.clear();
    m_marked = days;
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat()); // every mark off
    QTextCharFormat mark;
    // Bold alone is hard to tell at the calendar's small size: a colour too,
    // dark enough on white to read.
    mark.setFontWeight(QFont::Black);
    mark.setFontUnderline(true);
    mark.setForeground(MarkColour);
    mark.setToolTip(MarkedDayTip);
    QList<QDate> ofMonth;
    for (const QDate &day : std::as_const(m_marked)) {
        m_calendar->setDateTextFormat(day, mark);
        if (day.month() == m_calendar->monthShown())
            ofMonth << day;
    }
    m_calendar->setAccessibleDescription(description(m_calendar->yearShown(), m_calendar->monthShown(), ofMonth));
}

QString CalendarMarks::description(int year, int month, const QList<QDate> &days)
{
    const QString shown = QStringLiteral("%1年%2月").arg(year).arg(month);
    if (days.isEmpty())
        return shown + QStringLiteral("没有日记");
    QStringList numbers;
    for (const QDate &day : days)
        numbers << QString::number(day.day()) + u'日';
    return shown + QStringLiteral("写了日记的日子: ") + numbers.join(QStringLiteral(", "));
}
