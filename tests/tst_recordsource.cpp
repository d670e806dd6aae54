// SPDX-License-Identifier: GPL-3.0-or-later
// The record source over a real diary file: which rows a query finds, what a
// field read gives, and what each change writes, checked with a second
// connection.
#include "store/datacontrol.h"
#include "store/datetext.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QTest>

// Each test builds its own diary file, points a DataControl at it with useKey, setDatabaseName and
// setRecordSource, and runs the query with Refresh. It then checks the file through the
// TestDiary's own queries, so what DataControl wrote is read back apart from it.
class TestRecordSource : public QObject
{
    Q_OBJECT

private:
    // Builds the one-day query the record source accepts: the day goes between # signs in the form
    // DateText::fromDate gives. The spelling lets the date column be written bare or in brackets;
    // for example "[date]" gives "select * from yz where [date]=#...#".
    static QString dayQuery(const QString &spelling, const QDate &day)
    {
        return QStringLiteral("select * from yz where %1=#%2#").arg(spelling, DateText::fromDate(day));
    }

private slots:
    // Fixed before any test runs, so date text and its reading do not change with the machine's
    // own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    // The bare and the bracketed column name must both be accepted and find the same rows.
    void dayQueryFindsTheDayAtMidnight_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("bare") << QStringLiteral("date");
        QTest::newRow("bracketed") << QStringLiteral("[date]");
    }
    void dayQueryFindsTheDayAtMidnight()
    {
        QFETCH(QString, spelling);
        TestDiary diary;
        const QDate day(2026, 12, 13);
        // Stored with a time of day on the same day. The check below expects "first" as the
        // current row and this row was added before it, so a day query matches only the midnight
        // value, not any time on that day.
        diary.addRow(QStringLiteral("2026-12-13 08:30:00"), QStringLiteral("with a time of day"));
        diary.addEntry(day.addDays(1), QStringLiteral("next day"));
        diary.addEntry(day, QStringLiteral("first"));
        diary.addEntry(day, QStringLiteral("second"));

        DataControl data;
        data.useKey(diary.key());
        data.setDatabaseName(diary.path());
        data.setRecordSource(dayQuery(spelling, day));
        data.Refresh();
        // Neither BOF nor EOF_ means the result has a current row after Refresh.
        QVERIFY(!data.Recordset().BOF());
        QVERIFY(!data.Recordset().EOF_());
        QCOMPARE(data.Recordset().Fields(QStringLiteral("yz")).Value().toString(), QStringLiteral("first"));

        // The day before has no rows, so BOF and EOF_ are both true on an empty result.
        data.setRecordSource(dayQuery(spelling, day.addDays(-1)));
        data.Refresh();
        QVERIFY(data.Recordset().BOF());
        QVERIFY(data.Recordset().EOF_());
    }

    void fieldValuesAreTextDateOrNull()
    {
        TestDiary diary;
        // The entry is stored with a null text.
        diary.addEntry(QDate(2026, 1, 2), QVariant());
        DataControl data;
        data.useKey(diary.key());
        data.setDatabaseName(diary.path());
        data.setRecordSource(QStringLiteral("select * from yz"));
        data.Refresh();
        // A null text reads back as an invalid QVariant rather than an empty string, and the date
        // reads back as a QDateTime at the start of its day.
        QVERIFY(!data.Recordset().Fields(QStringLiteral("yz")).Value().isValid());
        QCOMPARE(data.Recordset().Fields(QStringLiteral("date")).Value().toDateTime(), QDate(2026, 1, 2).startOfDay());
        // An unknown field name throws StoreError instead of giving an invalid value.
        QVERIFY_THROWS_EXCEPTION(StoreError, data.Recordset().Fields(QStringLiteral("nosuch")).Value());
    }

    // The result's rows are fixed when the query runs; a field read gives the
    // stored value; Update writes at once and the row stays current.
    void editUpdateWritesThroughAndKeepsTheRow()
    {
        // A diary kept in the clear, which another program may change (in a
        // sealed one a text changed so is planted).
        TestDiary diary(TestDiary::Kind::Plain);
        const QDate day(2026, 3, 4);
        diary.addEntry(day, QStringLiteral("old"));
        DataControl data;
        // No useKey call here: a plain diary is read and written without a key.
        data.setDatabaseName(diary.path());
        data.setRecordSource(dayQuery(QStringLiteral("date"), day));
        data.Refresh();

        // The change is made by the diary's own connection after Refresh. The read that follows
        // sees it, so Value reads the stored value at read time, not a copy taken when the query
        // ran.
        diary.exec(QStringLiteral("UPDATE yz SET yz = 'changed elsewhere'"));
        QCOMPARE(data.Recordset().Fields(QStringLiteral("yz")).Value().toString(), QStringLiteral("changed elsewhere"));

        OpenResult &rs = data.Recordset();
        rs.Edit();
        // Leading and trailing spaces and the CR LF pair must come back exactly, so nothing is
        // trimmed or converted on write.
        rs.Fields(QStringLiteral("yz")).setValue(QStringLiteral("  new\r\ntext  "));
        rs.Update();
        QCOMPARE(diary.entriesOn(day), QList<QVariant>{QStringLiteral("  new\r\ntext  ")});
        QCOMPARE(rs.Fields(QStringLiteral("yz")).Value().toString(), QStringLiteral("  new\r\ntext  "));
        // An Update that set only yz leaves the date column as it was, still the midnight text.
        QCOMPARE(diary.queryOne(QStringLiteral("SELECT date FROM yz")), QStringLiteral("2026-03-04 00:00:00"));

        // Rows added elsewhere join the result at its next Refresh only.
        diary.addEntry(day.addDays(-10), QStringLiteral("earlier"));
        // Setting a new record source does not rerun the query: the reference taken earlier still
        // has its current row and its new text.
        data.setRecordSource(QStringLiteral("select * from yz"));
        QCOMPARE(rs.Fields(QStringLiteral("yz")).Value().toString(), QStringLiteral("  new\r\ntext  "));
    }

    void addNewStoresTextAndDate_data()
    {
        // The SQLite storage type expected for yz: a sealed diary stores a blob, a plain one text.
        QTest::addColumn<TestDiary::Kind>("kind");
        QTest::addColumn<QString>("storedType");
        QTest::newRow("sealed diary") << TestDiary::Kind::Sealed << QStringLiteral("blob");
        QTest::newRow("plain diary") << TestDiary::Kind::Plain << QStringLiteral("text");
    }

    void addNewStoresTextAndDate()
    {
        QFETCH(TestDiary::Kind, kind);
        QFETCH(QString, storedType);
        TestDiary diary(kind);
        DataControl data;
        data.useKey(diary.key());
        data.setDatabaseName(diary.path());
        data.setRecordSource(QStringLiteral("select * from yz"));
        data.Refresh();
        OpenResult &rs = data.Recordset();
        // An empty result still takes AddNew.
        QVERIFY(rs.BOF() && rs.EOF_());
        rs.AddNew();
        // An empty text is written. The typeof check below expects blob or text, not null, so the
        // empty text is stored as a value rather than left null.
        rs.Fields(QStringLiteral("yz")).setValue(QString());
        rs.Fields(QStringLiteral("date")).setValue(QDate(2026, 12, 13).startOfDay());
        rs.Update();
        QCOMPARE(diary.entriesOn(QDate(2026, 12, 13)), QList<QVariant>{QString()});
        QCOMPARE(diary.queryOne(QStringLiteral("SELECT typeof(yz) FROM yz")), storedType);
    }

    // A record source has only the key it was handed: without it a sealed
    // text does not open, and no text goes into a sealed diary in the clear.
    void withoutTheKeyNothingSealedIsReadOrWritten()
    {
        // The default diary kind seals its texts, and no key is handed to the record source here.
        TestDiary diary;
        const QDate day(2026, 3, 4);
        diary.addEntry(day, QStringLiteral("sealed"));
        DataControl data;
        data.setDatabaseName(diary.path());
        data.setRecordSource(QStringLiteral("select * from yz"));
        data.Refresh();
        OpenResult &rs = data.Recordset();
        try {
            // The read must throw NoKey rather than give back the sealed bytes.
            rs.Fields(QStringLiteral("yz")).Value();
            QFAIL("a sealed text opened without the key");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), StoreError::NoKey);
        }
        rs.AddNew();
        rs.Fields(QStringLiteral("yz")).setValue(QStringLiteral("in the clear"));
        rs.Fields(QStringLiteral("date")).setValue(day.addDays(1).startOfDay());
        // Update without a key throws, and the count below shows no row was added.
        QVERIFY_THROWS_EXCEPTION(StoreError, rs.Update());
        QCOMPARE(diary.entryCount(), 1);

        // A key handed over after Refresh works on the existing result: the same row now opens
        // without another Refresh.
        data.useKey(diary.key());
        QCOMPARE(rs.Fields(QStringLiteral("yz")).Value().toString(), QStringLiteral("sealed"));
    }

    // A text is sealed to the day its row had when the query ran; a row moved
    // to another day, or gone, since then takes no text: it would not open.
    void editOfARowChangedSinceTheQueryWritesNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("moved to another day") << QStringLiteral("UPDATE yz SET date = '2026-03-05 00:00:00'");
        QTest::newRow("deleted") << QStringLiteral("DELETE FROM yz");
    }
    void editOfARowChangedSinceTheQueryWritesNothing()
    {
        QFETCH(QString, change);
        TestDiary diary;
        const QDate day(2026, 3, 4);
        diary.addEntry(day, QStringLiteral("old"));
        DataControl data;
        data.useKey(diary.key());
        data.setDatabaseName(diary.path());
        data.setRecordSource(dayQuery(QStringLiteral("date"), day));
        data.Refresh();
        // The row is changed after Refresh by the diary's own connection, so the result still
        // holds the row as it was.
        diary.exec(change);
        // Hex of the text joined with the date, so the comparison after Update notices a change to
        // either column.
        const QString before = diary.queryOne(QStringLiteral("SELECT hex(yz) || date FROM yz"));

        OpenResult &rs = data.Recordset();
        rs.Edit();
        rs.Fields(QStringLiteral("yz")).setValue(QStringLiteral("new"));
        try {
            rs.Update();
            QFAIL("the text was written");
        } catch (const StoreError &error) {
            // The refusal is NoCurrentRow: the row no longer has the day it had when the query
            // ran.
            QCOMPARE(error.code(), StoreError::NoCurrentRow);
        }
        QCOMPARE(diary.queryOne(QStringLiteral("SELECT hex(yz) || date FROM yz")), before);
    }

    void deleteLeavesNoCurrentRowUntilRefresh()
    {
        TestDiary diary;
        const QDate day(2026, 5, 6);
        diary.addEntry(day, QStringLiteral("a"));
        diary.addEntry(day, QStringLiteral("b"));
        DataControl data;
        data.useKey(diary.key());
        data.setDatabaseName(diary.path());
        data.setRecordSource(dayQuery(QStringLiteral("date"), day));
        data.Refresh();
        // Delete removes the current row, "a", at once. The result then has no current row, so
        // Value, Edit and a second Delete all throw until Refresh reruns the query and finds "b".
        data.Recordset().Delete();
        QCOMPARE(diary.entriesOn(day), QList<QVariant>{QStringLiteral("b")});
        QVERIFY_THROWS_EXCEPTION(StoreError, data.Recordset().Fields(QStringLiteral("yz")).Value());
        QVERIFY_THROWS_EXCEPTION(StoreError, data.Recordset().Edit());
        QVERIFY_THROWS_EXCEPTION(StoreError, data.Recordset().Delete());
        data.Refresh();
        QCOMPARE(data.Recordset().Fields(QStringLiteral("yz")).Value().toString(), QStringLiteral("b"));
        data.Recordset().Delete();
        data.Refresh();
        // After the last row goes and Refresh runs, the result is empty, and Edit still throws.
        QVERIFY(data.Recordset().BOF() && data.Recordset().EOF_());
        QVERIFY_THROWS_EXCEPTION(StoreError, data.Recordset().Edit());
    }

    void refusedQueryTexts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("code");
        // Most refusals share QueryNotUnderstood. Text between # signs that is not a date gives
        // DateNotReadable instead, and the count check in refusedQueryTexts shows the table still
        // holds its row.
        const int refused = StoreError::QueryNotUnderstood;
        QTest::newRow("empty") << QString() << refused;
        QTest::newRow("other statement") << QStringLiteral("delete from yz") << refused;
        QTest::newRow("injection in the date") << QStringLiteral("select * from yz where date=#1'; drop table yz; --#")
                                               << int(StoreError::DateNotReadable);
        QTest::newRow("two statements") << QStringLiteral("select * from yz; drop table yz") << refused;
        QTest::newRow("other condition") << QStringLiteral("select * from yz where yz='a'") << refused;
        QTest::newRow("unpaired bracket") << QStringLiteral("select * from yz where [date=#2026-01-01#") << refused;
        // An unknown table is refused, and a day condition on the admin table is refused too.
        QTest::newRow("no such table") << QStringLiteral("select * from nosuch") << refused;
        QTest::newRow("a day of the password table")
            << QStringLiteral("select * from admin where date=#2026-01-01#") << refused;
    }
    void refusedQueryTexts()
    {
        QFETCH(QString, query);
        QFETCH(int, code);
        TestDiary diary;
        diary.addEntry(QDate(2026, 1, 1), QStringLiteral("kept"));
        DataControl data;
        data.useKey(diary.key());
        data.setDatabaseName(diary.path());
        data.setRecordSource(query);
        try {
            data.Refresh();
            QFAIL("the query was run");
        } catch (const StoreError &error) {
            // The error number must match the row's code, and every refusal carries a description.
            QCOMPARE(error.number(), code);
            QVERIFY(!error.description().isEmpty());
        }
        QCOMPARE(diary.entryCount(), 1);
        // After a failed Refresh, Recordset throws instead of giving an empty or earlier result.
        QVERIFY_THROWS_EXCEPTION(StoreError, data.Recordset());
    }

    void missingFileIsAnErrorAndIsNeverCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/data.sql");
        DataControl data;
        data.setDatabaseName(path);
        data.setRecordSource(QStringLiteral("select * from admin"));
        // openAtLoad returns the failure rather than throwing. Its description names the path, and
        // the file must not be created by the attempt.
        const std::optional<StoreError> failure = data.openAtLoad();
        QVERIFY(failure.has_value());
        QVERIFY(failure->description().contains(path));
        QVERIFY(!QFile::exists(path));
        // The first use then fails with the same error.
        try {
            data.Recordset();
            QFAIL("no error");
        } catch (const StoreError &error) {
            QCOMPARE(error.number(), failure->number());
        }
    }
};

// Runs the tests with a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestRecordSource)
#include "tst_recordsource.moc"
