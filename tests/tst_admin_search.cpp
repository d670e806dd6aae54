// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin search and stats, through the built program.
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

// Fills a diary with seven rows for the search tests: six dated entries from 2026-12-01 to 12-06
// and one row written with a time of day, so the results mix dates with and without a time.
void fillSearchDiary(const TestDiary &diary)
{
    // Written with its own time of day; search lists it as 2026-11-30T22:10:00, after every
    // December row, since results run newest first.
    diary.addRow(QStringLiteral("2026-11-30 22:10:00"), QStringLiteral("晚上看到鹤飞过"));
    diary.addEntry(QDate(2026, 12, 1), QStringLiteral("今天去公园散步, 看见一只鹤。"));
    diary.addEntry(QDate(2026, 12, 2), QStringLiteral("公园里人很多。Met Anna at the Café."));
    // The \r\n line break lets search() check that no excerpt carries a carriage return; the
    // English word cranes does not match 鹤, so this row is not found by it.
    diary.addEntry(QDate(2026, 12, 3), QStringLiteral("下雨了, 在家读书。\r\nReading a BOOK about cranes."));
    // A Null text: the row exists, but no search below expects it among its results.
    diary.addEntry(QDate(2026, 12, 4), QVariant());
    diary.addEntry(QDate(2026, 12, 5), QStringLiteral("鹤立鸡群"));
    // Both characters lie outside the Basic Multilingual Plane, so each is a surrogate pair of two
    // UTF-16 units in a QString.
    diary.addEntry(QDate(2026, 12, 6), QStringLiteral("生僻字𠀀和表情😀"));
}

} // namespace

class TestAdminSearch : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the words passed after search --db and the dates expected on standard output,
    // in that order.
    void search_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("dates"); // newest first

        // 鹤 is in the 12-05, 12-01 and timed 11-30 rows, listed newest first.
        QTest::newRow("one Chinese character")
            << QStringList{QStringLiteral("鹤")}
            << QStringList{QStringLiteral("2026-12-05"), QStringLiteral("2026-12-01"),
                           QStringLiteral("2026-11-30T22:10:00")};
        QTest::newRow("two Chinese characters")
            << QStringList{QStringLiteral("公园")}
            << QStringList{QStringLiteral("2026-12-02"), QStringLiteral("2026-12-01")};
        // BOOK in the 12-03 row is found by book: case is ignored.
        QTest::newRow("Latin in another case")
            << QStringList{QStringLiteral("book")} << QStringList{QStringLiteral("2026-12-03")};
        // CAFÉ finds Café, so case is folded for letters beyond ASCII too, not only A to Z.
        QTest::newRow("Latin beyond ASCII in another case")
            << QStringList{QStringLiteral("CAFÉ")} << QStringList{QStringLiteral("2026-12-02")};
        // 公园 alone finds 12-01 and 12-02, but anna is only in 12-02: a row must hold every word to
        // be listed.
        QTest::newRow("every word must be there")
            << QStringList{QStringLiteral("公园"), QStringLiteral("anna")} << QStringList{QStringLiteral("2026-12-02")};
        // Only 12-01 holds both; 12-05 has 鹤 alone and 12-02 has 公园 alone.
        QTest::newRow("Chinese and Chinese")
            << QStringList{QStringLiteral("鹤"), QStringLiteral("公园")} << QStringList{QStringLiteral("2026-12-01")};
        // The word is itself a surrogate pair, and only 12-06 holds it.
        QTest::newRow("outside the basic plane")
            << QStringList{QStringLiteral("𠀀")} << QStringList{QStringLiteral("2026-12-06")};
        // No row matches: the run still exits 0 and prints no lines.
        QTest::newRow("nothing") << QStringList{QStringLiteral("不存在")} << QStringList();
    }
    // Runs search over the filled diary and reads each output line as a date, two spaces, then an
    // excerpt; the dates must equal the row's list, order included.
    void search()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, dates);
        TestDiary diary;
        fillSearchDiary(diary);
        const AdminRun run
            = runAdmin(QStringList{QStringLiteral("search"), QStringLiteral("--db"), diary.path()} + words);
        QCOMPARE(run.exitCode, 0);
        QStringList found;
        for (const QString &line : run.outLines()) {
            // Field 0, before the first double space, is the date; section(sep, 1) keeps
            // everything after it, so double spaces inside the excerpt stay in it.
            found << line.section(QStringLiteral("  "), 0, 0);
            const QString excerpt = line.section(QStringLiteral("  "), 1);
            // Only the first word is checked in the excerpt, ignoring case as the search does; the
            // whole line is shown if it fails.
            QVERIFY2(excerpt.contains(words[0], Qt::CaseInsensitive), qPrintable(line));
            // The \r of the 12-03 row's line break must not reach the output.
            QVERIFY(!excerpt.contains(u'\r'));
        }
        QCOMPARE(found, dates);
    }

    // A text in the clear in a diary whose texts are sealed was not written
    // by the program: left out of the results, and said so; also when the
    // header's record of it was cleared, which needs no password.
    void plantedTextIsLeftOut_data()
    {
        // Both rows plant the same text; the second also zeroes the header field first.
        QTest::addColumn<bool>("flagCleared");
        QTest::newRow("planted") << false;
        QTest::newRow("planted, the header's flag cleared") << true;
    }
    void plantedTextIsLeftOut()
    {
        QFETCH(bool, flagCleared);
        TestDiary diary;
        fillSearchDiary(diary);
        // user_version is the integer SQLite keeps in the database header; zeroing it is the
        // clearing named in the comment above, done by plain SQL with no password.
        if (flagCleared)
            diary.exec(QStringLiteral("PRAGMA user_version = 0"));
        // Writes a clear text holding 鹤 straight into the 12-02 row's yz field; stored dates carry
        // a 00:00:00 time, which the WHERE has to match.
        diary.exec(QStringLiteral("UPDATE yz SET yz = '一只鹤 planted' WHERE date = '2026-12-02 00:00:00'"));
        const AdminRun run
            = runAdmin({QStringLiteral("search"), QStringLiteral("--db"), diary.path(), QStringLiteral("鹤")});
        QCOMPARE(run.exitCode, 0);
        QStringList found;
        for (const QString &line : run.outLines())
            found << line.section(QStringLiteral("  "), 0, 0);
        // The planted 鹤 must not put 12-02 among the results, while 12-05 shows the search still
        // found its real match.
        QCOMPARE(found.contains(QStringLiteral("2026-12-02")), false);
        QCOMPARE(found.contains(QStringLiteral("2026-12-05")), true);
        // The left-out row is reported on standard error, with its date.
        QVERIFY(run.err.contains(QStringLiteral("left out")) && run.err.contains(QStringLiteral("2026-12-02")));
    }

    // A match deep inside a long text is shown as a short excerpt with … at each cut end.
    void excerptIsShortAndMarksWhatIsLeftOut()
    {
        TestDiary diary;
        // 5 characters times 30 is 150 before the match, and 6 times 30 is 180 after it, so any
        // excerpt of at most 50 characters is cut on both sides.
        const QString before = QStringLiteral("前面的话。").repeated(30);
        const QString after = QStringLiteral("\n后面的话。").repeated(30);
        diary.addEntry(QDate(2026, 12, 13), before + QStringLiteral("丹顶鹤") + after);
        const AdminRun run
            = runAdmin({QStringLiteral("search"), QStringLiteral("--db"), diary.path(), QStringLiteral("丹顶鹤")});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.outLines();
        QCOMPARE(lines.size(), 1);
        const QString excerpt = lines[0].section(QStringLiteral("  "), 1);
        QVERIFY(excerpt.startsWith(u'…'));
        QVERIFY(excerpt.endsWith(u'…'));
        QVERIFY(excerpt.contains(QStringLiteral("丹顶鹤")));
        QVERIFY2(excerpt.size() <= 50, qPrintable(excerpt));
    }

    // today is passed as --today; only the expected current run differs between the rows, the rest
    // of the output is the same.
    void stats_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("currentRun");
        // The latest run ends on today, 2026-01-08, so the current run is that run: 4 days.
        QTest::newRow("today written") << QStringLiteral("2026-01-08")
                                       << QStringLiteral("4 days (2026-01-05 to 2026-01-08)");
        // Today has no row yet: the run that ended yesterday still counts as current.
        QTest::newRow("today not yet written")
            << QStringLiteral("2026-01-09") << QStringLiteral("4 days (2026-01-05 to 2026-01-08)");
        // 2026-01-09 went by with no row, so the run is broken and the current one is 0 days.
        QTest::newRow("a day missed") << QStringLiteral("2026-01-10") << QStringLiteral("0 days");
    }
    void stats()
    {
        QFETCH(QString, today);
        QFETCH(QString, currentRun);
        TestDiary diary;
        // A run of three across the new year, a gap, a run of four; a second
        // row on one day and a row with a time of day count for no new day.
        diary.addEntry(QDate(2025, 12, 30), QStringLiteral("今天很好 Hello world"));
        diary.addEntry(QDate(2025, 12, 31), QStringLiteral("don't stop 2026"));
        diary.addEntry(QDate(2026, 1, 1), QStringLiteral("新年"));
        // 𠀀 counts as one character although it is two UTF-16 units.
        diary.addEntry(QDate(2026, 1, 5), QStringLiteral("𠀀字"));
        // A Null text still makes 01-06 a written day and counts as one of the 9 entries.
        diary.addEntry(QDate(2026, 1, 6), QVariant());
        // A second row on 01-06, with a time of day; it adds an entry and one character but no
        // day.
        diary.addRow(QStringLiteral("2026-01-06 08:00:00"), QStringLiteral("早"));
        // Punctuation only: it counts as an entry and keeps 01-07 in the run, but adds nothing to
        // the length.
        diary.addEntry(QDate(2026, 1, 7), QStringLiteral("。。。"));
        diary.addEntry(QDate(2026, 1, 8), QStringLiteral("Café au lait"));
        // A second row on 01-08: 9 entries over 8 days.
        diary.addEntry(QDate(2026, 1, 8), QStringLiteral("再写"));

        const AdminRun run = runAdmin(
            {QStringLiteral("stats"), QStringLiteral("--db"), diary.path(), QStringLiteral("--today"), today});
        QCOMPARE(run.exitCode, 0);
        // Characters: 今天很好 新年 𠀀字 早 再写 = 4+2+2+1+2; words: Hello world
        // don't stop 2026 Café au lait = 2+3+3.
        QCOMPARE(run.outText(),
                 QStringLiteral("entries: 9\n"
                                "first day: 2025-12-30\n"
                                "last day: 2026-01-08\n"
                                "longest run: 4 days (2026-01-05 to 2026-01-08)\n"
                                "current run: %1\n"
                                "length: 19 (11 Chinese characters, 8 words)\n"
                                "entries per year:\n"
                                "  2025: 2\n"
                                "  2026: 7\n")
                     .arg(currentRun));
    }

    // A date stored as a BLOB is no day, as a text that is no day is not:
    // listed, left out of days and order, never taken for the latest day.
    void aBlobDateIsNoDay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // With today 12-02 the last day printed is 12-02; a BLOB date taken as a day would make it
        // 2026-12-31, and the longest run counts only 12-01 and 12-02.
        QTest::newRow("stats") << QStringList{QStringLiteral("stats"), QStringLiteral("--today"),
                                              QStringLiteral("2026-12-02")}
                               << 0
                               << QStringLiteral("last day: 2026-12-02\nlongest run: 2 days (2026-12-01 to 2026-12-02)")
                               << QStringLiteral("rows whose date is no day: 2");
        // Export exits 1 because rows were left out, yet still writes the two days it could place.
        QTest::newRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("--format"),
                                               QStringLiteral("markdown")}
                                << 1 << QStringLiteral("## 2026-12-01\n\n一\n\n## 2026-12-02\n\n二\n")
                                << QStringLiteral("2 rows were left out");
    }
    void aBlobDateIsNoDay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 1), QStringLiteral("一"));
        diary.addEntry(QDate(2026, 12, 2), QStringLiteral("二"));
        // These two rows are the only ones dated after '2026-12-29', so only they are turned into
        // BLOBs below.
        diary.addRow(QStringLiteral("2026-12-30 00:00:00"), QStringLiteral("日期是 BLOB"));
        diary.addRow(QStringLiteral("2026-12-31 00:00:00"), QStringLiteral("日期是 BLOB"));
        // The same dates, stored as BLOBs rather than text.
        diary.exec(QStringLiteral("UPDATE %1 SET %2 = CAST(%2 AS BLOB) WHERE %2 > '2026-12-29'")
                       .arg(QLatin1String(DiaryFormat::EntryTable), QLatin1String(DiaryFormat::DateField)));

        const AdminRun run = runAdmin(arguments + QStringList{QStringLiteral("--db"), diary.path()});
        QCOMPARE(run.exitCode, exitCode);
        // contains rather than equality: only the lines bearing on the BLOB rows are checked, with
        // the whole output shown on failure.
        QVERIFY2(run.outText().contains(out), qPrintable(run.outText()));
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
    }

    // With no rows, days print as none and both runs as 0 days; only the head of the output is
    // checked.
    void statsOfAnEmptyDiary()
    {
        TestDiary diary;
        const AdminRun run = runAdmin({QStringLiteral("stats"), QStringLiteral("--db"), diary.path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.outText().startsWith(QLatin1String("entries: 0\nfirst day: none\nlast day: none\n"
                                                       "longest run: 0 days\ncurrent run: 0 days\n")));
    }

    // Draws the year's heatmap to a PNG and reads pixels back: a square must be green just when
    // its day is written.
    void heatmapColoursTheWrittenDays()
    {
        TestDiary diary;
        const QDate today(2026, 12, 13); // a Sunday
        const QList<QDate> written = {
            today, today.addDays(-1), today.addDays(-2), today.addDays(-30), today.addDays(-200), today.addDays(-364)};
        for (const QDate &day : written)
            diary.addEntry(day, QStringLiteral("写").repeated(10 * (1 + written.indexOf(day))));
        // 400 days back is before the grid's first Monday, so it is drawn nowhere; the green count
        // of 6 below holds only if so.
        diary.addEntry(today.addDays(-400), QStringLiteral("more than a year ago"));
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("year.png"));

        const AdminRun run
            = runAdmin({QStringLiteral("stats"), QStringLiteral("--db"), diary.path(), QStringLiteral("--today"),
                        today.toString(Qt::ISODate), QStringLiteral("--heatmap"), png});
        QCOMPARE(run.exitCode, 0);
        const QImage image(png);
        QVERIFY(!image.isNull());

        // The grid as drawn: 53 weeks from left to right, Monday at the top,
        // squares of 11 pixels 3 apart inside a 12-pixel margin, after 14
        // pixels of weekday initials on the left and of month names on top.
        const QDate firstMonday = today.addDays(1 - today.dayOfWeek()).addDays(-7 * 52);
        const int left = 12 + 14;
        const int top = 12 + 14;
        // 26 + 53 × 14 − 3 + 12 = 777: the last column has no 3-pixel gap after it; the height is
        // 26 + 98 − 3 + 12 = 133.
        QCOMPARE(image.width(), left + 53 * 14 - 3 + 12);
        QCOMPARE(image.height(), top + 7 * 14 - 3 + 12);
        int green = 0;
        int grey = 0;
        for (QDate day = firstMonday; day <= today; day = day.addDays(1)) {
            const int week = static_cast<int>(firstMonday.daysTo(day) / 7);
            // Offset 5 samples the middle of the 11-pixel square, clear of the gaps; whole weeks
            // give the column, dayOfWeek 1 to 7 the row.
            const QColor colour = image.pixelColor(left + week * 14 + 5, top + (day.dayOfWeek() - 1) * 14 + 5);
            // A margin of 40 over red, so greyish colours are not taken for green.
            const bool isGreen = colour.green() > colour.red() + 40;
            QCOMPARE(isGreen, written.contains(day));
            isGreen ? ++green : ++grey;
        }
        QCOMPARE(green, written.size());
        // 371 squares in all, so 365 are grey.
        QCOMPARE(grey, 53 * 7 - written.size());

        // The labels are drawn: dark pixels in the weekday column and the month row.
        const auto inked = [&](const QRect &area) {
            // Counts pixels darker than lightness 160 in the area, its edge pixels included.
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    dark += image.pixelColor(x, y).lightness() < 160 ? 1 : 0;
            return dark;
        };
        // The weekday column: 14 pixels wide, right of the 12-pixel margin, beside the seven rows.
        QVERIFY(inked(QRect(12, top, 14, 7 * 14)) > 20);
        // The month row: 14 pixels tall, above all 53 columns.
        QVERIFY(inked(QRect(left, 12, 53 * 14, 14)) > 100);
    }
};

QTEST_GUILESS_MAIN(TestAdminSearch)
#include "tst_admin_search.moc"
