// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin export and import, through the built program.
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Builds the --db option pair for the given diary, ready to be joined to an argument list.
const QStringList Db(const TestDiary &diary)
{
    return {QStringLiteral("--db"), diary.path()};
}

// Texts that break careless exporters: Chinese, characters outside the basic
// plane, Windows line breaks, JSON's special characters, blank lines at the
// end, and a line that looks like a markdown heading in the middle of a line.
void fillTrickyDiary(const TestDiary &diary)
{
    diary.addRow(QStringLiteral("2026-12-01 00:00:00"), QStringLiteral("今天去公园散步。"));
    diary.addRow(QStringLiteral("2026-12-02 00:00:00"), QStringLiteral("𠀀𪚥 and 😀 outside the plane"));
    diary.addRow(QStringLiteral("2026-12-03 00:00:00"), QStringLiteral("第一行\r\n第二行\r\n"));
    // The \x01 control character and the quotes, backslash and tab must all be escaped in JSON,
    // and "## 2026-12-05" sits mid-line, not at a line start.
    diary.addRow(QStringLiteral("2026-12-04 00:00:00"),
                 QStringLiteral("\"quoted\" \\ back\tslash \x01 and ## 2026-12-05"));
    diary.addRow(QStringLiteral("2026-12-05 00:00:00"), QStringLiteral("末尾有空行\n\n\n"));
    // An empty text, plus a second row on the same day at 08:30, makes seven rows in all, the
    // count the round trip expects to be added.
    diary.addRow(QStringLiteral("2026-12-06 00:00:00"), QStringLiteral(""));
    diary.addRow(QStringLiteral("2026-12-06 08:30:00"), QStringLiteral("早上八点半"));
}

} // namespace

class TestAdminExchange : public QObject
{
    Q_OBJECT

private slots:
    // Each format is paired with an output name that import reads as the same format: a .md file,
    // a folder of text files, or a .json file.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("target"); // the file or folder the export writes, named as import reads it
        QTest::newRow("markdown") << QStringLiteral("markdown") << QStringLiteral("diary.md");
        QTest::newRow("text folder") << QStringLiteral("text") << QStringLiteral("days");
        QTest::newRow("json") << QStringLiteral("json") << QStringLiteral("diary.json");
    }
    void roundTrip()
    {
        QFETCH(QString, format);
        QFETCH(QString, target);
        TestDiary source;
        fillTrickyDiary(source);
        QTemporaryDir dir;
        const QString out = dir.filePath(target);

        // Export writes only to the target and prints nothing on standard output. It warns on
        // standard error that the written copy is not protected by the diary's password.
        const AdminRun exported
            = runAdmin(QStringList{QStringLiteral("export")} + Db(source)
                       + QStringList{QStringLiteral("--format"), format, QStringLiteral("--out"), out});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY(exported.out.isEmpty());
        QVERIFY(exported.err.contains(QLatin1String("not protected by the diary's password")));

        TestDiary fresh;
        const AdminRun imported = runAdmin(QStringList{QStringLiteral("import")} + Db(fresh) + QStringList{out});
        QCOMPARE(imported.exitCode, 0);
        // All seven rows count as added, the empty one and the 08:30 row included, since the fresh
        // diary holds nothing to clash with.
        QCOMPARE(imported.outText(), QStringLiteral("added 7, skipped 0, replaced 0, appended 0\n"));
        // Timestamps and exact texts, \r\n line ends and trailing blank lines included, must match
        // the source row for row.
        QCOMPARE(storedRows(fresh.path()), storedRows(source.path()));
    }

    // JSON export must parse cleanly, keep a NULL text as null, and import back to identical rows.
    void jsonKeepsNullAndIsValidJson()
    {
        TestDiary diary;
        diary.addRow(QStringLiteral("2026-12-13 00:00:00"), QStringLiteral("\"引号\"\n\\"));
        // An empty QVariant stores a NULL text, not an empty string.
        diary.addRow(QStringLiteral("2026-12-14 08:30:00"), QVariant());
        const AdminRun run = runAdmin(QStringList{QStringLiteral("export")} + Db(diary)
                                      + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
        QCOMPARE(run.exitCode, 0);

        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray entries = document.object().value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].toObject().value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(entries[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("\"引号\"\n\\"));
        // A midnight row is written as a bare date, while a row with a time of day gets the date,
        // a T and the time.
        QCOMPARE(entries[1].toObject().value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-14T08:30:00"));
        // A NULL text must come out as JSON null, not as an empty string.
        QVERIFY(entries[1].toObject().value(QStringLiteral("text")).isNull());

        TestDiary fresh;
        QTemporaryDir dir;
        // Import reads from a path, so the JSON captured from standard output is saved to a file
        // first.
        writeBytes(dir.filePath(QStringLiteral("in.json")), run.out);
        QCOMPARE(runAdmin(QStringList{QStringLiteral("import")} + Db(fresh)
                          + QStringList{dir.filePath(QStringLiteral("in.json"))})
                     .exitCode,
                 0);
        // Importing the export back must restore the NULL and the quotes, newline and backslash
        // exactly.
        QCOMPARE(storedRows(fresh.path()), storedRows(diary.path()));
    }

    // Two rows on one day and a NULL row, exported as a folder of text files.
    void textFolderIsTheOwnersAlone()
    {
        TestDiary diary;
        diary.addRow(QStringLiteral("2026-12-13 00:00:00"), QStringLiteral("第一条"));
        diary.addRow(QStringLiteral("2026-12-13 00:00:00"), QStringLiteral("同一天的第二条"));
        diary.addRow(QStringLiteral("2026-12-14 00:00:00"), QVariant());
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("days"));
        const AdminRun run
            = runAdmin(QStringList{QStringLiteral("export")} + Db(diary)
                       + QStringList{QStringLiteral("--format"), QStringLiteral("text"), QStringLiteral("--out"), out});
        QCOMPARE(run.exitCode, 0);

        // The folder is owner-only (0700), and each file in it is 0600.
        QCOMPARE(modeOf(out), 0700);
        // Name order puts 2026-12-13.2.txt first because the character '2' sorts before 't'.
        const QStringList names = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names,
                 (QStringList{QStringLiteral("2026-12-13.2.txt"), QStringLiteral("2026-12-13.txt"),
                              QStringLiteral("2026-12-14.txt")}));
        for (const QString &name : names)
            QCOMPARE(modeOf(out + u'/' + name), 0600);
        // A day's first row takes the plain name, its second gets .2 before the extension, and a
        // NULL text becomes an empty file.
        QCOMPARE(fileBytes(out + QStringLiteral("/2026-12-13.txt")), QStringLiteral("第一条").toUtf8());
        QCOMPARE(fileBytes(out + QStringLiteral("/2026-12-13.2.txt")), QStringLiteral("同一天的第二条").toUtf8());
        QCOMPARE(fileBytes(out + QStringLiteral("/2026-12-14.txt")), QByteArray());
    }

    // folderWithFile puts a file in the target folder before the run, for the row that exports
    // into a folder already holding files.
    void exportRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("folderWithFile");
        QTest::newRow("text without --out") << QStringList{QStringLiteral("--format"), QStringLiteral("text")} << false;
        QTest::newRow("text into a folder that holds files")
            << QStringList{QStringLiteral("--format"), QStringLiteral("text"), QStringLiteral("--out"),
                           QStringLiteral("@folder")}
            << true;
        QTest::newRow("unknown format") << QStringList{QStringLiteral("--format"), QStringLiteral("csv")} << false;
    }
    // After any refusal the folder must be exactly as before: empty, or holding only the file
    // placed there.
    void exportRefuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, folderWithFile);
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("日记"));
        QTemporaryDir dir;
        if (folderWithFile)
            writeBytes(dir.filePath(QStringLiteral("mine.txt")), "keep me");
        arguments.replaceInStrings(QStringLiteral("@folder"), dir.path());

        const AdminRun run = runAdmin(QStringList{QStringLiteral("export")} + Db(diary) + arguments);
        QVERIFY(run.exitCode != 0);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 folderWithFile ? QStringList{QStringLiteral("mine.txt")} : QStringList());
    }

    void markdownWarnsAboutAHeadingInsideAnEntry()
    {
        TestDiary diary;
        // The entry's own text contains a line shaped like another day's heading.
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("上午\n\n## 2026-12-14\n\n下午"));
        const AdminRun run = runAdmin(QStringList{QStringLiteral("export")} + Db(diary)
                                      + QStringList{QStringLiteral("--format"), QStringLiteral("markdown")});
        QCOMPARE(run.exitCode, 0);
        // Export still succeeds and writes the line as it stands; only a warning on standard error
        // names the entry's date.
        QVERIFY(run.err.contains(QLatin1String("warning: the entry of 2026-12-13")));
        // Each entry becomes a "## date" heading, a blank line, the text and a blank line.
        QCOMPARE(run.outText(), QStringLiteral("## 2026-12-13\n\n上午\n\n## 2026-12-14\n\n下午\n\n"));
    }

    // Each row gives the --on-conflict options, the rows expected afterwards and the report
    // expected on standard output.
    void importConflicts_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<StoredRows>("after");
        QTest::addColumn<QString>("report");

        const QString day1 = QStringLiteral("2026-12-01 00:00:00");
        const QString day2 = QStringLiteral("2026-12-02 00:00:00");
        const QString day3 = QStringLiteral("2026-12-03 00:00:00");
        // The diary already holds day1 and day2; day3 exists only in the source folder, so every
        // policy adds exactly one row.
        const StoredRows before = {{day1, QStringLiteral("旧的")}, {day2, QStringLiteral("old\r\ntext\r\n")}};

        QTest::newRow("skip is the default")
            << QStringList() << StoredRows{before[0], before[1], {day3, QStringLiteral("第三天")}}
            << QStringLiteral("added 1, skipped 2, replaced 0, appended 0\n");
        QTest::newRow("replace") << QStringList{QStringLiteral("--on-conflict"), QStringLiteral("replace")}
                                 << StoredRows{{day1, QStringLiteral("新的")},
                                               {day2, QStringLiteral("new")},
                                               {day3, QStringLiteral("第三天")}}
                                 << QStringLiteral("added 1, skipped 0, replaced 2, appended 0\n");
        // Append joins old and new text with a blank line, adding only what completes it. For
        // example, "旧的" gains "\n\n" before "新的", while "old\r\ntext\r\n", already ending in \r\n,
        // gains one more \r\n and then "new".
        QTest::newRow("append") << QStringList{QStringLiteral("--on-conflict"), QStringLiteral("append")}
                                << StoredRows{{day1, QStringLiteral("旧的\n\n新的")},
                                              {day2, QStringLiteral("old\r\ntext\r\n\r\nnew")},
                                              {day3, QStringLiteral("第三天")}}
                                << QStringLiteral("added 1, skipped 0, replaced 0, appended 2\n");
        // With --dry-run the diary keeps its two rows. Each planned action is printed in date
        // order, and the totals line is prefixed with "dry run:".
        QTest::newRow("dry run changes nothing")
            << QStringList{QStringLiteral("--on-conflict"), QStringLiteral("append"), QStringLiteral("--dry-run")}
            << before
            << QStringLiteral("would append to 2026-12-01\nwould append to 2026-12-02\nwould add 2026-12-03\n"
                              "dry run: added 1, skipped 0, replaced 0, appended 2\n");
    }
    void importConflicts()
    {
        QFETCH(QStringList, options);
        QFETCH(StoredRows, after);
        QFETCH(QString, report);
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 1), QStringLiteral("旧的"));
        diary.addEntry(QDate(2026, 12, 2), QStringLiteral("old\r\ntext\r\n"));
        QTemporaryDir dir;
        // .txt and .md both count as day files. notes.txt is no date, 2026-13-01 has no month 13,
        // and 2026-12-04.txt is a folder, so those three must be reported as skipped on standard
        // error.
        writeBytes(dir.filePath(QStringLiteral("2026-12-01.txt")), QStringLiteral("新的").toUtf8());
        writeBytes(dir.filePath(QStringLiteral("2026-12-02.md")), "new");
        writeBytes(dir.filePath(QStringLiteral("2026-12-03.txt")), QStringLiteral("第三天").toUtf8());
        writeBytes(dir.filePath(QStringLiteral("notes.txt")), "not a day");
        writeBytes(dir.filePath(QStringLiteral("2026-13-01.txt")), "no such month");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("2026-12-04.txt")));

        const AdminRun run
            = runAdmin(QStringList{QStringLiteral("import")} + Db(diary) + QStringList{dir.path()} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.outText(), report);
        QCOMPARE(storedRows(diary.path()), after);
        for (const QString &skipped :
             {QStringLiteral("notes.txt"), QStringLiteral("2026-13-01.txt"), QStringLiteral("2026-12-04.txt")})
            QVERIFY2(run.err.contains(QStringLiteral("skipped ") + skipped), qPrintable(run.err));
    }

    // Each row gives a file name and the first line of the dry run's output, or an empty string
    // when the name is not taken as a day.
    void importReadsOnlyDayNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("report"); // the dry run's line, or empty when the file is skipped
        QTest::newRow("day .txt") << QStringLiteral("2026-12-13.txt") << QStringLiteral("would add 2026-12-13");
        QTest::newRow("day .md") << QStringLiteral("2026-12-13.md") << QStringLiteral("would add 2026-12-13");
        QTest::newRow("time of day") << QStringLiteral("2026-12-13T08:30:00.txt")
                                     << QStringLiteral("would add 2026-12-13T08:30:00");
        // The .2 suffix is accepted and reported as the bare day, without a row number.
        QTest::newRow("second row of a day")
            << QStringLiteral("2026-12-13.2.txt") << QStringLiteral("would add 2026-12-13");
        // The plain name already stands for a day's first row, so an explicit .1 is not accepted,
        // and neither is a padded .02.
        QTest::newRow("row number 1") << QStringLiteral("2026-12-13.1.txt") << QString();
        QTest::newRow("row number with a zero") << QStringLiteral("2026-12-13.02.txt") << QString();
        QTest::newRow("another ending") << QStringLiteral("2026-12-13.txt.bak") << QString();
        QTest::newRow("no such day") << QStringLiteral("2026-02-30.txt") << QString();
        QTest::newRow("no such hour") << QStringLiteral("2026-12-13T25:00:00.txt") << QString();
        QTest::newRow("short month") << QStringLiteral("2026-1-03.txt") << QString();
        QTest::newRow("hidden") << QStringLiteral(".2026-12-13.txt") << QString();
        QTest::newRow("a blank") << QStringLiteral("2026-12-13 .txt") << QString();
    }
    void importReadsOnlyDayNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, report);
        TestDiary diary;
        QTemporaryDir dir;
        writeBytes(dir.filePath(fileName), "text");
        const AdminRun run = runAdmin(QStringList{QStringLiteral("import")} + Db(diary)
                                      + QStringList{dir.path(), QStringLiteral("--dry-run")});
        QCOMPARE(run.exitCode, 0);
        // An accepted file's "would add" line comes first. A skipped file leaves the all-zero
        // totals line first and is named on standard error.
        QCOMPARE(run.outLines().first(),
                 report.isEmpty() ? QStringLiteral("dry run: added 0, skipped 0, replaced 0, appended 0") : report);
        QCOMPARE(run.err.contains(QStringLiteral("skipped ") + fileName), report.isEmpty());
    }

    void importTakesTheFirstOfTwoEntriesForADay()
    {
        TestDiary diary;
        QTemporaryDir dir;
        const QString json = dir.filePath(QStringLiteral("twice.json"));
        // Key order and extra fields do not matter. The second entry for the same day counts as
        // skipped under the default policy, so only the first text is stored.
        writeBytes(json, R"({"entries": [{"text": "first", "date": "2026-12-13"},
                                         {"date": "2026-12-13", "text": "second", "mood": [1, {"x": null}]}]})");
        const AdminRun run = runAdmin(QStringList{QStringLiteral("import")} + Db(diary) + QStringList{json});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.outText(), QStringLiteral("added 1, skipped 1, replaced 0, appended 0\n"));
        QCOMPARE(storedRows(diary.path()),
                 (StoredRows{{QStringLiteral("2026-12-13 00:00:00"), QStringLiteral("first")}}));
    }

    void failedImportLeavesTheDiaryAsItWas_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QByteArray>("sourceBytes");
        // refusingTrigger adds a trigger to the diary that aborts the insert of one chosen row.
        QTest::addColumn<bool>("refusingTrigger");

        // The invalid day 32 is in the last entry, so the first two entries parse before the
        // source is rejected.
        QTest::newRow("JSON with a bad date in its last entry")
            << QStringLiteral("in.json")
            << QByteArray(R"({"entries": [{"date": "2026-12-10", "text": "a"}, {"date": "2026-12-11", "text": "b"},)"
                          R"( {"date": "2026-12-32", "text": "c"}]})")
            << false;
        QTest::newRow("JSON cut short") << QStringLiteral("in.json")
                                        << QByteArray("{\"entries\": [{\"date\": \"2026-12-10\", \"text\": \"a")
                                        << false;
        QTest::newRow("markdown without a heading") << QStringLiteral("in.md") << QByteArray("just text\n") << false;
        // The bytes \xff\xfe cannot occur in UTF-8, so reading the source as text fails.
        QTest::newRow("a file that is not UTF-8")
            << QStringLiteral("in.json")
            << QByteArray("{\"entries\": [{\"date\": \"2026-12-10\", \"text\": \"\xff\xfe\"}]}") << false;
        // The engine refuses the third row after two were written: the
        // transaction must take the first two back.
        QTest::newRow("the diary refuses a row half-way")
            << QStringLiteral("in.json")
            << QByteArray(R"({"entries": [{"date": "2026-12-10", "text": "a"}, {"date": "2026-12-11", "text": "b"},)"
                          R"( {"date": "2026-12-12", "text": "boom"}, {"date": "2026-12-13", "text": "d"}]})")
            << true;
    }
    // Every run uses replace, so a failed import that had written anything would show up as
    // changed rows.
    void failedImportLeavesTheDiaryAsItWas()
    {
        QFETCH(QString, sourceName);
        QFETCH(QByteArray, sourceBytes);
        QFETCH(bool, refusingTrigger);
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 1), QStringLiteral("原来的"));
        // The trigger aborts the insert for 2026-12-12 at midnight, the third entry of that row's
        // source, after two rows have already gone in.
        if (refusingTrigger)
            diary.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON yz WHEN new.date = '2026-12-12 00:00:00' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // The rows as they stood before the import, for comparison afterwards.
        const StoredRows before = storedRows(diary.path());
        QTemporaryDir dir;
        writeBytes(dir.filePath(sourceName), sourceBytes);

        const AdminRun run = runAdmin(
            QStringList{QStringLiteral("import")} + Db(diary)
            + QStringList{dir.filePath(sourceName), QStringLiteral("--on-conflict"), QStringLiteral("replace")});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.startsWith(QLatin1String("mossvale-admin: ")), qPrintable(run.err));
        QCOMPARE(storedRows(diary.path()), before);
        // SQLite keeps a -journal file beside the database during a write transaction, so its
        // absence shows the failed import's transaction was ended.
        QVERIFY(!QFile::exists(diary.path() + QStringLiteral("-journal")));
    }
};

QTEST_GUILESS_MAIN(TestAdminExchange)
#include "tst_admin_exchange.moc"
