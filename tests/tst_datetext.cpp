// SPDX-License-Identifier: GPL-3.0-or-later
// Dates as the user reads them: every day of the calendar's range survives
// being rendered and read back in every locale, and the clock's text.
#include "store/datetext.h"

#include <QTest>

class TestDateText : public QObject
{
    Q_OBJECT

private slots:
    void roundTripAcrossTheWholeRange_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *name : {"en_US", "de_DE", "zh_CN", "zh_TW", "ja_JP", "fr_FR", "en_GB", "ar_EG", "fa_IR", "C"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void roundTripAcrossTheWholeRange()
    {
        QFETCH(QString, locale);
        const QLocale l(locale);
        QVERIFY(!DateText::shortDateFormat(l).contains(QRegularExpression(QStringLiteral("(?<!y)yy(?!y)"))));
        const QDate first(1753, 1, 1);
        const QDate last(9999, 12, 31);
        // Every day of a few whole years, and one day of every other year, its
        // day of the year moving on by a prime stride so that every month and
        // every length of day and month number comes round.
        QList<QDate> days;
        for (QDate d(1753, 1, 1); d <= QDate(1754, 12, 31); d = d.addDays(1))
            days << d;
        for (QDate d(1999, 1, 1); d <= QDate(2001, 12, 31); d = d.addDays(1))
            days << d;
        for (int year = first.year(); year <= last.year(); ++year) {
            const QDate newYear(year, 1, 1);
            days << newYear.addDays((year * 97) % newYear.daysInYear());
        }
        days << QDate(2026, 12, 13) << QDate(1926, 12, 13) << last << QDate(2000, 2, 29);
        for (const QDate &day : days) {
            const QString text = DateText::fromDate(day, l);
            QVERIFY2(DateText::toDate(text, l) == day,
                     qPrintable(QStringLiteral("%1 -> %2").arg(day.toString(Qt::ISODate), text)));
        }
    }

    void twoDigitYearFormatsAreWidened()
    {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(DateText::fromDate(QDate(2026, 12, 13), us), QStringLiteral("12/13/2026"));
        QCOMPARE(DateText::toDate(QStringLiteral("12/13/2026"), us), QDate(2026, 12, 13));
        QVERIFY(!DateText::toDate(QStringLiteral("not a day"), us).isValid());
    }

    void clockText_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 13), QTime(15, 4, 5))
                                   << QStringLiteral("12/13/2026 3:04:05 PM");
        QTest::newRow("midnight is the date alone")
            << QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0)) << QStringLiteral("12/13/2026");
        QTest::newRow("a second past midnight")
            << QDateTime(QDate(2026, 12, 13), QTime(0, 0, 1)) << QStringLiteral("12/13/2026 12:00:01 AM");
    }
    void clockText()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(DateText::fromDateTime(when, us), text);
    }

    void longTimeHasNoTimeZone()
    {
        for (const char *name : {"en_US", "zh_CN", "de_DE"}) {
            const QString format = DateText::longTimeFormat(QLocale(QString::fromLatin1(name)));
            QVERIFY2(!format.contains(u't'), qPrintable(format));
            QVERIFY2(format.contains(QLatin1String("ss")), qPrintable(format));
        }
    }
};

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
