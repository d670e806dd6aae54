// mossvale-admin backup, verify and restore, through the built program.
#include "testsupport.h"
#include "tst_admin_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QStringList withDb(const QString &command, const TestDiary &diary)
{
    return {command, QStringLiteral("--db"), diary.path()};
}

// Enough long entries that the diary table spans several pages.
void fillSeveralPages(const TestDiary &diary)
{
    for (int day = 1; day <= 40; ++day)
        diary.addEntry(QDate(2026, 1, 1).addDays(day), QStringLiteral("日记").repeated(200 + day));
}

// Garbles the header of the file's second page, the diary table's first.
void damagePage(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(4096));
    file.write(QByteArray(16, '\xff'));
}

bool integrityOk(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("PRAGMA integrity_check").getString() == "ok";
}

} // namespace

class TestAdminBackup : public QObject
{
    Q_OBJECT

private slots:
    void backupWhileAnotherConnectionHoldsTheFile_data()
    {
        QTest::addColumn<bool>("writer");
        QTest::newRow("a reader in the middle of a query") << false;
        QTest::newRow("a writer with a change not yet committed") << true;
    }
    void backupWhileAnotherConnectionHoldsTheFile()
    {
        QFETCH(bool, writer);
        TestDiary diary;
        fillSeveralPages(diary);
        const StoredRows committed = storedRows(diary.path());

        SQLite::Database other(diary.path().toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement reading(other, "SELECT * FROM yz");
        if (writer) {
            other.exec("BEGIN IMMEDIATE");
            other.exec("INSERT INTO yz (yz, date) VALUES ('not yet', '2026-12-20 00:00:00')");
        } else {
            QVERIFY(reading.executeStep());
        }

        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("backups"));
        const AdminRun run = runAdmin(withDb(QStringLiteral("backup"), diary) + QStringList{QStringLiteral("--to"), folder});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.outLines();
        QCOMPARE(lines.size(), 1);
        const QString backup = lines[0];
        QVERIFY2(QRegularExpression(QStringLiteral("/data-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.sql$")).match(backup).hasMatch(),
                 qPrintable(backup));
        QCOMPARE(QFileInfo(backup).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(backup), 0600);
        QVERIFY(integrityOk(backup));
        QCOMPARE(storedRows(backup), committed);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(backup).fileName()});
    }

    void backupKeepsTheNewest()
    {
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("今天"));
        QTemporaryDir dir;
        const QStringList old = {QStringLiteral("data-2020-01-01-000000.sql"), QStringLiteral("data-2021-01-01-000000.sql"),
                                 QStringLiteral("data-2021-01-01-000000-2.sql")};
        const QStringList others = {QStringLiteral("other-2020-01-01-000000.sql"), QStringLiteral("data-notes.sql")};
        for (const QString &name : old + others)
            writeBytes(dir.filePath(name), "an older file");

        const QStringList backup = withDb(QStringLiteral("backup"), diary)
                                   + QStringList{QStringLiteral("--to"), dir.path(), QStringLiteral("--keep"), QStringLiteral("3")};
        const AdminRun first = runAdmin(backup);
        const AdminRun second = runAdmin(backup);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(second.exitCode, 0);
        const QString firstName = QFileInfo(first.outText().trimmed()).fileName();
        const QString secondName = QFileInfo(second.outText().trimmed()).fileName();
        QVERIFY(firstName != secondName); // two in one second get numbers

        QStringList expected = others + QStringList{old[2], firstName, secondName};
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
        QVERIFY(first.err.contains(QLatin1String("Removed the old backup data-2020-01-01-000000.sql")));
        QVERIFY(second.err.contains(QLatin1String("Removed the old backup data-2021-01-01-000000.sql")));
    }

    void verify_data()
    {
        QTest::addColumn<QString>("setup"); // SQL run on the diary, or a file to put in its place
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reported");

        QTest::newRow("a sound diary") << QString() << 0 << QStringLiteral("password: key envelope (texts encrypted; "
                                                                           "Argon2id, 64 MiB, 3 passes)");
        QTest::newRow("no file") << QStringLiteral("@missing") << 1 << QStringLiteral("cannot be used");
        QTest::newRow("not a database") << QStringLiteral("@text") << 1 << QStringLiteral("problem:");
        QTest::newRow("an empty file") << QStringLiteral("@empty") << 1 << QStringLiteral("problem:");
        QTest::newRow("a damaged page") << QStringLiteral("@damaged") << 1 << QStringLiteral("problem:");
        QTest::newRow("no password table") << QStringLiteral("DROP TABLE admin") << 1
                                           << QStringLiteral("problem: the password table admin is missing");
        QTest::newRow("no diary table") << QStringLiteral("DROP TABLE yz") << 1
                                        << QStringLiteral("problem: the diary table yz is missing");
        QTest::newRow("no field pass") << QStringLiteral("ALTER TABLE admin RENAME COLUMN pass TO word") << 1
                                       << QStringLiteral("problem: the password table admin has no field pass");
        QTest::newRow("no password row") << QStringLiteral("DELETE FROM admin") << 1
                                         << QStringLiteral("problem: the password table has no row");
        QTest::newRow("a Null password") << QStringLiteral("UPDATE admin SET pass = NULL") << 1
                                         << QStringLiteral("problem: the password is Null");
        QTest::newRow("a password in the clear") << QStringLiteral("UPDATE admin SET pass = 'secret'") << 0
                                                 << QStringLiteral("password: in the clear");
        QTest::newRow("two rows for one day")
            << QStringLiteral("INSERT INTO yz (yz, date) VALUES ('again', '2026-12-01 00:00:00')") << 0
            << QStringLiteral("days with more than one row: 1");
        QTest::newRow("a row with a time of day")
            << QStringLiteral("INSERT INTO yz (yz, date) VALUES ('morning', '2026-12-03 08:30:00')") << 0
            << QStringLiteral("rows with a time of day: 1");
        QTest::newRow("a Null text") << QStringLiteral("INSERT INTO yz (yz, date) VALUES (NULL, '2026-12-04 00:00:00')")
                                     << 0 << QStringLiteral("Null texts: 1");
        QTest::newRow("a date that is no day")
            << QStringLiteral("INSERT INTO yz (yz, date) VALUES ('?', '2026/12/05')") << 0
            << QStringLiteral("rows without a day: 1");
        QTest::newRow("a text in the clear in an encrypted diary")
            << QStringLiteral("INSERT INTO yz (yz, date) VALUES ('plain', '2026-12-06 00:00:00')") << 0
            << QStringLiteral("texts stored in the clear in an encrypted diary: 1 (2026-12-06)");
        QTest::newRow("an entry moved to another day")
            << QStringLiteral("UPDATE yz SET date = '2026-12-02 00:00:00' WHERE date = '2026-12-01 00:00:00'") << 1
            << QStringLiteral("problem: entries that do not open (damaged or moved): 1 (2026-12-02)");
    }
    void verify()
    {
        QFETCH(QString, setup);
        QFETCH(int, exitCode);
        QFETCH(QString, reported);
        TestDiary diary;
        fillSeveralPages(diary);
        diary.addEntry(QDate(2026, 12, 1), QStringLiteral("第一天"));
        if (setup == QLatin1String("@missing"))
            QVERIFY(QFile::remove(diary.path()));
        else if (setup == QLatin1String("@text"))
            writeBytes(diary.path(), "这不是数据库 this is no database, just text that goes on and on.\n");
        else if (setup == QLatin1String("@empty"))
            writeBytes(diary.path(), QByteArray());
        else if (setup == QLatin1String("@damaged"))
            damagePage(diary.path());
        else if (!setup.isEmpty())
            diary.exec(setup);
        const QByteArray before = fileBytes(diary.path());

        const AdminRun run = runAdmin(withDb(QStringLiteral("verify"), diary));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((run.outText() + run.err).contains(reported), qPrintable(run.outText() + run.err));
        if (exitCode == 0)
            QVERIFY(run.outText().contains(QLatin1String("integrity: ok")));
        QCOMPARE(fileBytes(diary.path()), before);
        QVERIFY(setup != QLatin1String("@missing") || !QFile::exists(diary.path()));
    }

    void restoreRefusesABadBackup_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no such backup") << QStringLiteral("missing");
        QTest::newRow("a text file") << QStringLiteral("text");
        QTest::newRow("cut in half") << QStringLiteral("truncated");
        QTest::newRow("a damaged page") << QStringLiteral("page");
        QTest::newRow("a database that is no diary") << QStringLiteral("no diary");
        QTest::newRow("a diary without a password") << QStringLiteral("no password");
    }
    void restoreRefusesABadBackup()
    {
        QFETCH(QString, damage);
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("现在的日记"));
        TestDiary source;
        fillSeveralPages(source);
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("backup.sql"));
        QVERIFY(QFile::copy(source.path(), backup));
        if (damage == QLatin1String("missing")) {
            QVERIFY(QFile::remove(backup));
        } else if (damage == QLatin1String("text")) {
            writeBytes(backup, "not a diary at all");
        } else if (damage == QLatin1String("truncated")) {
            const QByteArray bytes = fileBytes(backup);
            writeBytes(backup, bytes.left(bytes.size() / 2));
        } else if (damage == QLatin1String("page")) {
            damagePage(backup);
        } else {
            SQLite::Database db(backup.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(damage == QLatin1String("no diary") ? "DROP TABLE yz" : "DELETE FROM admin");
        }
        const QByteArray before = fileBytes(diary.path());
        const QByteArray backupBefore = fileBytes(backup);

        const AdminRun run = runAdmin(withDb(QStringLiteral("restore"), diary) + QStringList{backup});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(QLatin1String("nothing was restored")), qPrintable(run.err));
        QCOMPARE(fileBytes(diary.path()), before);
        QCOMPARE(fileBytes(backup), backupBefore);
        QCOMPARE(QDir(diary.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("data.sql")});
    }

    void restorePutsTheBackupInPlace()
    {
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 12), QStringLiteral("昨天"));
        QTemporaryDir dir;
        const AdminRun backedUp = runAdmin(withDb(QStringLiteral("backup"), diary) + QStringList{QStringLiteral("--to"), dir.path()});
        QCOMPARE(backedUp.exitCode, 0);
        const StoredRows atBackup = storedRows(diary.path());
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("今天, 备份之后"));
        const StoredRows later = storedRows(diary.path());

        const AdminRun run = runAdmin(withDb(QStringLiteral("restore"), diary) + QStringList{backedUp.outText().trimmed()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(storedRows(diary.path()), atBackup);
        const QStringList names =
            QDir(diary.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0], QStringLiteral("data.sql"));
        QVERIFY2(names[1].startsWith(QLatin1String("data.sql.bak-")), qPrintable(names[1]));
        QCOMPARE(storedRows(diary.folder() + u'/' + names[1]), later);
        QCOMPARE(modeOf(diary.path()), 0600);
        QVERIFY(integrityOk(diary.path()));
    }

    void restoreMakesAMissingDiary()
    {
        TestDiary source;
        source.addEntry(QDate(2026, 12, 13), QStringLiteral("找回来的日记"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.sql"));
        const AdminRun run = runAdmin({QStringLiteral("restore"), QStringLiteral("--db"), path, source.path()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(storedRows(path), storedRows(source.path()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("data.sql")});
    }

    // A change in progress is never cut off by a restore: the restore waits
    // as the windows do, then gives up and leaves everything as it was.
    void restoreWaitsForAWriterAndGivesUp()
    {
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("写到一半"));
        TestDiary source;
        SQLite::Database writer(diary.path().toStdString(), SQLite::OPEN_READWRITE);
        writer.exec("BEGIN IMMEDIATE");
        writer.exec("UPDATE yz SET yz = 'changing'");

        const AdminRun run = runAdmin(withDb(QStringLiteral("restore"), diary) + QStringList{source.path()});
        QVERIFY(run.exitCode != 0);
        writer.exec("ROLLBACK");
        QCOMPARE(storedRows(diary.path()),
                 (StoredRows{{QStringLiteral("2026-12-13 00:00:00"), QStringLiteral("写到一半")}}));
        QCOMPARE(QDir(diary.folder()).entryList({QStringLiteral("data.sql.bak*")}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAdminBackup)
#include "tst_admin_backup.moc"
