// SPDX-License-Identifier: GPL-3.0-or-later
// The lunar date beside a day, checked against published calendars, not
// against what the code worked out before. The days, months, leap months,
// festivals and solar terms are those of the Hong Kong Observatory's
// Gregorian-Lunar Calendar Conversion Tables (1901 to 2100); 1900 from the
// Chinese New Year dates every almanac lists.
#include "store/lunardate.h"

#include <QTest>

class TestLunarDate : public QObject
{
    Q_OBJECT

private slots:
    void publishedDays_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("year"); // stem and branch, then the animal
        QTest::addColumn<QString>("monthAndDay");
        QTest::addColumn<QString>("names"); // festivals and solar term, as the line shows them

        const auto row = [](const char *tag, QDate date, const char *year, const char *monthAndDay, const char *names) {
            QTest::newRow(tag) << date << QString::fromUtf8(year) << QString::fromUtf8(monthAndDay)
                               << QString::fromUtf8(names);
        };
        // New Year's days across the two centuries, and the year changing
        // there rather than on 1 January.
        row("1900 new year", QDate(1900, 1, 31), "庚子鼠", "正月初一", "春节");
        row("1900 eve", QDate(1900, 1, 30), "己亥猪", "", "除夕");
        row("1949 new year", QDate(1949, 1, 29), "己丑牛", "正月初一", "春节");
        row("1984 new year", QDate(1984, 2, 2), "甲子鼠", "正月初一", "春节");
        row("2000 new year", QDate(2000, 2, 5), "庚辰龙", "正月初一", "春节");
        row("2024 new year", QDate(2024, 2, 10), "甲辰龙", "正月初一", "春节");
        row("2024 January is still 癸卯", QDate(2024, 1, 1), "癸卯兔", "冬月二十", "");
        row("2050 new year", QDate(2050, 1, 23), "庚午马", "正月初一", "春节");
        row("2100 new year", QDate(2100, 2, 9), "庚申猴", "正月初一", "春节");
        // Leap months: the first day of each, and the day before.
        row("2017 leap sixth", QDate(2017, 7, 23), "丁酉鸡", "闰六月初一", "");
        row("2020 leap fourth", QDate(2020, 5, 23), "庚子鼠", "闰四月初一", "");
        row("2023 leap second", QDate(2023, 3, 22), "癸卯兔", "闰二月初一", "");
        row("2023 before the leap, on 春分", QDate(2023, 3, 21), "癸卯兔", "二月三十", "春分");
        row("2033 leap eleventh", QDate(2033, 12, 22), "癸丑牛", "闰冬月初一", "");
        // The eve on the 30th of a long twelfth month and on the 29th of a
        // short one.
        row("2024 eve on the 30th", QDate(2024, 2, 9), "癸卯兔", "腊月三十", "除夕");
        row("2025 eve on the 29th", QDate(2025, 1, 28), "甲辰龙", "腊月廿九", "除夕");
        row("2026 eve on the 29th", QDate(2026, 2, 16), "乙巳蛇", "腊月廿九", "除夕");
        row("29th of a long twelfth month", QDate(2024, 2, 8), "癸卯兔", "腊月廿九", "");
        // The festivals of one year.
        row("元宵", QDate(2024, 2, 24), "甲辰龙", "正月十五", "元宵");
        row("端午", QDate(2024, 6, 10), "甲辰龙", "五月初五", "端午");
        row("七夕", QDate(2024, 8, 10), "甲辰龙", "七月初七", "七夕");
        row("中秋", QDate(2024, 9, 17), "甲辰龙", "八月十五", "中秋");
        row("重阳", QDate(2024, 10, 11), "甲辰龙", "九月初九", "重阳");
        row("腊八", QDate(2025, 1, 7), "甲辰龙", "腊月初八", "腊八");
        row("中秋 2023", QDate(2023, 9, 29), "癸卯兔", "八月十五", "中秋");
        // Solar terms, some of them a day apart in neighbouring years.
        row("立春 2024", QDate(2024, 2, 4), "癸卯兔", "腊月廿五", "立春");
        row("the day before 立春", QDate(2024, 2, 3), "癸卯兔", "腊月廿四", "");
        row("春分 2024", QDate(2024, 3, 20), "甲辰龙", "二月十一", "春分");
        row("清明 2024", QDate(2024, 4, 4), "甲辰龙", "二月廿六", "清明");
        row("夏至 2024", QDate(2024, 6, 21), "甲辰龙", "五月十六", "夏至");
        row("冬至 2024", QDate(2024, 12, 21), "甲辰龙", "冬月廿一", "冬至");
        row("立春 2025", QDate(2025, 2, 3), "乙巳蛇", "正月初六", "立春");
        row("秋分 2023", QDate(2023, 9, 23), "癸卯兔", "八月初九", "秋分");
        row("冬至 2000", QDate(2000, 12, 21), "庚辰龙", "冬月廿六", "冬至");
        row("冬至 2026", QDate(2026, 12, 22), "丙午马", "冬月十四", "冬至");
        row("清明 2022, a day later than 2024's", QDate(2022, 4, 5), "壬寅虎", "", "清明");
        row("清明 2023", QDate(2023, 4, 5), "癸卯兔", "", "清明");
        row("冬至 2023, a day later than 2024's", QDate(2023, 12, 22), "癸卯兔", "", "冬至");
    }
    void publishedDays()
    {
        QFETCH(QDate, date);
        QFETCH(QString, year);
        QFETCH(QString, monthAndDay);
        QFETCH(QString, names);
        const std::optional<LunarDate> lunar = LunarDate::of(date);
        QVERIFY(lunar);
        QCOMPARE(lunar->yearName() + lunar->animal(), year);
        if (!monthAndDay.isEmpty())
            QCOMPARE(lunar->monthName() + lunar->dayName(), monthAndDay);
        QStringList shown = lunar->festivals;
        if (!lunar->solarTerm.isEmpty() && !shown.contains(lunar->solarTerm))
            shown.prepend(lunar->solarTerm);
        QCOMPARE(shown.join(u' '), names);
    }

    void theWholeLine()
    {
        QCOMPARE(lunarText(QDate(2024, 2, 10)), QStringLiteral("农历甲辰年(龙) 正月初一 春节"));
        QCOMPARE(lunarText(QDate(2024, 4, 4)), QStringLiteral("农历甲辰年(龙) 二月廿六 清明"));
        QCOMPARE(lunarText(QDate(2023, 3, 22)), QStringLiteral("农历癸卯年(兔) 闰二月初一"));
        QCOMPARE(shortLunarText(QDate(2025, 1, 28)), QStringLiteral("腊月廿九 除夕"));
        QCOMPARE(lunarText(QDate()), QString());
    }

    // Every term comes once a year, in its order, and the months run
    // 29 or 30 days from 初一 on: a slip anywhere in two centuries shows.
    void termsAndMonthsKeepTheirRhythm()
    {
        int lastTerm = -1;
        int termsThisYear = 0;
        int monthLength = 0;
        std::optional<LunarDate> previous;
        for (QDate day(1900, 1, 1); day <= QDate(2100, 12, 31); day = day.addDays(1)) {
            const std::optional<LunarDate> lunar = LunarDate::of(day);
            QVERIFY(lunar);
            if (day.month() == 1 && day.day() == 1) {
                QVERIFY2(day.year() == 1900 || termsThisYear == 24, qPrintable(day.toString(Qt::ISODate)));
                termsThisYear = 0;
            }
            if (!lunar->solarTerm.isEmpty()) {
                ++termsThisYear;
                // 30 to 32 days separate every other term
                QVERIFY2(lastTerm < 0 || (day.toJulianDay() - lastTerm >= 14 && day.toJulianDay() - lastTerm <= 16),
                         qPrintable(day.toString(Qt::ISODate)));
                lastTerm = static_cast<int>(day.toJulianDay());
            }
            if (lunar->day == 1) {
                QVERIFY2(!previous || monthLength == 29 || monthLength == 30, qPrintable(day.toString(Qt::ISODate)));
                monthLength = 0;
            } else if (previous) {
                QCOMPARE(lunar->day, previous->day + 1);
            }
            ++monthLength;
            previous = lunar;
        }
    }

    void theSameLunarDayInAnotherYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("中秋 2023") << 2023 << 8 << 15 << QDate(2023, 9, 29);
        QTest::newRow("new year 2024") << 2024 << 1 << 1 << QDate(2024, 2, 10);
        QTest::newRow("eve of 甲辰 falls in 2025") << 2024 << 12 << 29 << QDate(2025, 1, 28);
        QTest::newRow("no 30th in 甲辰's twelfth month") << 2024 << 12 << 30 << QDate();
        QTest::newRow("the regular second month of 2023, not the leap one") << 2023 << 2 << 1 << QDate(2023, 2, 20);
    }
    void theSameLunarDayInAnotherYear()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDate, expected);
        QCOMPARE(LunarDate::dayOf(year, month, day).value_or(QDate()), expected);
    }
};

QTEST_GUILESS_MAIN(TestLunarDate)
#include "tst_lunardate.moc"
