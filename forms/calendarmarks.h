// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QObject>

class DataControl;
class DiaryFollower;
class QCalendarWidget;

// Marks the days that hold an entry on a month calendar: drawn in bold,
// with a tooltip, for whichever month the calendar shows, read afresh each
// time the calendar is shown or turned to another month, and after each
// change of the diary. Only the dates are read, through the record source's
// date index; no text is opened. A screen reader is told the marked days of
// the month shown in the calendar's description, since Qt gives a calendar's
// day cells no description of their own.
class CalendarMarks : public QObject
{
    Q_OBJECT
public:
    static inline const QString MarkedDayTip = QStringLiteral("这天写了日记");
    // Dark blue: apart from the weekend's red, about 9:1 on the white cells.
    static inline const QColor MarkColour{0, 70, 160};

    // The marks are read from `source`, once `follower` (when there is one)
    // has it on the file at the diary's path.
    CalendarMarks(QCalendarWidget *calendar, DataControl &source, DiaryFollower *follower = nullptr);

    // Reads the marks of the month shown again, while the calendar is shown.
    void refresh();
    // The days marked now.
    const QList<QDate> &marked() const { return m_marked; }

    // What the calendar's description says for `days`, the marked days of
    // the month `month` of `year`.
    static QString description(int year, int month, const QList<QDate> &days);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCalendarWidget *m_calendar;
    DataControl &m_source;
    DiaryFollower *m_follower;
    QList<QDate> m_marked;
};
