// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The Chinese calendar's name of a day, as calendars in China print it beside
// the Gregorian one: the year by its stem and branch (甲辰) and animal (龙),
// the month (正月 … 冬月, 腊月, 闰 before a leap month), the day (初一 … 三十),
// and the solar term and traditional festival falling on it. The months and
// days come from ICU's Chinese calendar, which reckons them for China's
// time zone; the solar terms from the sun's apparent longitude (see
// lunardate.cpp). Valid for 1900 to 2100 at least; each thread keeps a
// calendar of its own, so any thread may ask.
struct LunarDate
{
    int cycleYear = 0; // 1 (甲子) to 60 (癸亥)
    int month = 0;     // 1 to 12
    bool leapMonth = false;
    int day = 0; // 1 to 30
    // The solar term that begins on the day (in Beijing), or empty.
    QString solarTerm;
    // The traditional festivals of the day, 清明 among them as a solar term.
    QStringList festivals;

    // Nothing for an invalid date or one the calendar cannot place.
    static std::optional<LunarDate> of(const QDate &date);
    // The day of Gregorian year `year` whose lunar month (not leap) and day
    // are `month` and `day`: nothing when that year's month is a day short.
    // A lunar year begins in January or February, so the day may fall early
    // in the Gregorian year after the lunar one that holds it: the lunar
    // year taken is the one that begins in `year`.
    static std::optional<QDate> dayOf(int year, int month, int day);

    QString yearName() const;  // 甲辰
    QString animal() const;    // 龙
    QString monthName() const; // 闰二月
    QString dayName() const;   // 初一
    // The whole line: 农历甲辰年(龙) 正月初一 春节
    QString text() const;
    // Without the year, where room is short: 正月初一 春节
    QString shortText() const;
};

// The whole line for `date`, or empty when there is none.
QString lunarText(const QDate &date);
QString shortLunarText(const QDate &date);
