// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin backup, verify and restore, through the built program.
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// The command followed by `--db` and the diary's file; callers append any further options or
// arguments.
QStringList withDb(const QString &command, const TestDiary &diary)
{
    return {command, QStringLiteral("--db"), diary.path()};
}

// Enough long entries that the diary table spans several pages.
void fillSeveralPages(const TestDiary &diary)
{
    // Days 2 January to 10 February 2026, the text for day i being "日记" repeated 200+i times. In
    // the clear that is 1206 to 1440 bytes of UTF-8 per row, about 53 000 in all, far more than
    // one 4096-byte page holds.
    for (int day = 1; day <= 40; ++day)
        diary.addEntry(QDate(2026, 1, 1).addDays(day), QStringLiteral("日记").repeated(200 + day));
}

// Garbles the header of the file's second page, the diary table's first.
void damagePage(const QString &path)
{
    // Offset 4096 is the start of the second page only with 4096-byte pages. Sixteen 0xff bytes
    // overwrite the page header. A failed QVERIFY here returns from this helper only, not from the
    // calling test.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(4096));
    file.write(QByteArray(16, '\xff'));
}

// The diary's identity as its backups' names spell it.
QString identityOf(const TestDiary &diary)
{
    // DiaryFormat::identity formatted as 8 lowercase hexadecimal digits, zero-padded: an identity
    // of 0xbeef reads "0000beef". Backup names and the "@" placeholders in the data rows are
    // matched against this form.
    SQLite::Database db(diary.path().toStdString(), SQLite::OPEN_READONLY);
    return QStringLiteral("%1").arg(DiaryFormat::identity(db), 8, 16, QLatin1Char('0'));
}

QString stampAgo(qint64 secs)
{
    // The UTC time `secs` seconds before now, in the stamp form backup names use. For example, 3 *
    // 86400 gives a stamp three days old, so planted files get a known age.
    return QDateTime::currentDateTimeUtc().addSecs(-secs).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// The names of the folder's files, hidden ones too, sorted.
QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a dot-named partial copy left behind would show up in a
    // comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Runs `backup` with `TZ` set as given.
AdminRun backupIn(const QByteArray &timeZone, const TestDiary &diary, const QStringList &more)
{
    // The child process inherits this process's environment, so setting TZ around the run gives
    // the backup that time zone. The old value is put back afterwards.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", timeZone);
    AdminRun run = runAdmin(withDb(QStringLiteral("backup"), diary) + more);
    qputenv("TZ", before);
    return run;
}

bool integrityOk(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("PRAGMA integrity_check").getString() == "ok";
}

} // namespace

// Each test makes fresh diaries in temporary folders and drives the admin program's backup,
// verify, encrypt and restore commands through runAdmin. It then judges the files on disk: names,
// permission bits, raw bytes, stored rows, and the files left beside the diary.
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
    // Another connection is either a reader whose statement has stepped once, or a writer inside
    // BEGIN IMMEDIATE with an uncommitted row. In both cases the backup must succeed and hold
    // exactly the rows committed before, never the "not yet" row. The statement is prepared in
    // both cases but stepped only for the reader.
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
        // The program prints one line, the path of the backup it made.
        const AdminRun run
            = runAdmin(withDb(QStringLiteral("backup"), diary) + QStringList{QStringLiteral("--to"), folder});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.outLines();
        QCOMPARE(lines.size(), 1);
        const QString backup = lines[0];
        // The name is "data-", the 8-digit identity, the UTC stamp and ".sql", for example
        // data-0000beef-20261213T083000Z.sql.
        QVERIFY2(QRegularExpression(QStringLiteral("/data-[0-9a-f]{8}-\\d{8}T\\d{6}Z\\.sql$")).match(backup).hasMatch(),
                 qPrintable(backup));
        QCOMPARE(QFileInfo(backup).absolutePath(), QFileInfo(folder).absoluteFilePath());
        // The folder the run made is open to its owner alone, and so is the file.
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(backup), 0600);
        QVERIFY(integrityOk(backup));
        QCOMPARE(storedRows(backup), committed);
        // The single file in the folder shows that no temporary copy outlived the run.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(backup).fileName()});
    }

    // Pruning removes only the diary's own backups, oldest by the UTC time in
    // the name; the one just made is always kept. "@" stands for the diary's
    // identity.
    void pruning_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("removed");
        // Three names of known age: three days old, four days old, and a second one from that same
        // four-day-old second with "-2" before ".sql".
        const QString old = QStringLiteral("data-@-%1.sql").arg(stampAgo(3 * 86400));
        const QString older = QStringLiteral("data-@-%1.sql").arg(stampAgo(4 * 86400));
        const QString olderSecond = QStringLiteral("data-@-%1-2.sql").arg(stampAgo(4 * 86400));
        // Three planted files plus the new backup make four, and with --keep 3 one must go.
        // "older" and "olderSecond" share a time, and the one without a number is removed, so the
        // number breaks the tie.
        QTest::newRow("the oldest go first, by time and number")
            << QStringList{old, older, olderSecond} << 3 << QStringList{older};
        // Names in the earlier form carry no identity and are never counted, so with --keep 1 only
        // `old` goes and the new backup stays.
        QTest::newRow("names of earlier versions are left alone")
            << QStringList{QStringLiteral("data-2020-01-01-000000.sql"), QStringLiteral("data-2021-01-01-000000-2.sql"),
                           old}
            << 1 << QStringList{old};
        QTest::newRow("another diary's backups are left alone")
            << QStringList{QStringLiteral("data-0badf00d-20200101T000000Z.sql"), older} << 1 << QStringList{older};
        // A different prefix before the identity still counts as this diary's backup, so it is
        // pruned.
        QTest::newRow("a renamed diary's backups are still its own")
            << QStringList{QStringLiteral("old-name-@-20200101T000000Z.sql")} << 1
            << QStringList{QStringLiteral("old-name-@-20200101T000000Z.sql")};
        // Its name sorts as newest, yet with --keep 1 it is the one removed and the backup just
        // made stays.
        QTest::newRow("a backup dated ahead of the clock never costs the new one")
            << QStringList{QStringLiteral("data-@-20991231T000000Z.sql")} << 1
            << QStringList{QStringLiteral("data-@-20991231T000000Z.sql")};
        // Month 13 is no real time and "notes" no time at all, so neither counts and nothing is
        // removed.
        QTest::newRow("a name with no real time is no backup")
            << QStringList{QStringLiteral("data-@-20201345T000000Z.sql"), QStringLiteral("data-@-notes.sql")} << 1
            << QStringList();
        // A dot-named copy ending in ".part-" and a number is not counted, so it stays; filesIn
        // lists hidden files, so its removal would show.
        QTest::newRow("a copy cut short is no backup")
            << QStringList{QStringLiteral(".data-@-20200101T000000Z.part-4242")} << 1 << QStringList();
    }
    void pruning()
    {
        QFETCH(QStringList, present);
        QFETCH(int, keep);
        QFETCH(QStringList, removed);
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("今天"));
        const QString id = identityOf(diary);
        QTemporaryDir dir;
        // "@" becomes the identity in both lists. The file contents are never read, so any bytes
        // will do.
        for (QString &name : present) {
            name.replace(u'@', id);
            writeBytes(dir.filePath(name), "an older file");
        }
        for (QString &name : removed)
            name.replace(u'@', id);

        const AdminRun run = runAdmin(
            withDb(QStringLiteral("backup"), diary)
            + QStringList{QStringLiteral("--to"), dir.path(), QStringLiteral("--keep"), QString::number(keep)});
        QCOMPARE(run.exitCode, 0);
        // The folder must end as the planted names plus the new backup, minus each removed name.
        // Standard error must name each removed file.
        QStringList expected = present + QStringList{QFileInfo(run.outText().trimmed()).fileName()};
        for (const QString &name : std::as_const(removed)) {
            expected.removeOne(name);
            QVERIFY2(run.err.contains(QStringLiteral("Removed the old backup %1").arg(name)), qPrintable(run.err));
        }
        expected.sort();
        QCOMPARE(filesIn(dir.path()), expected);
    }

    // Two backups with --keep 1 into one folder: the second run's pruning
    // keeps the second backup, and leaves another diary's alone.
    void pruningAcrossRuns_data()
    {
        QTest::addColumn<QByteArray>("firstZone");
        QTest::addColumn<QByteArray>("secondZone");
        QTest::addColumn<bool>("twoDiaries");
        QTest::addColumn<bool>("bothKept");
        // Pacific/Kiritimati is UTC+14 and America/New_York is UTC−5, so the second run's local
        // clock reads earlier than the first's. Since names use UTC, the second backup still
        // counts as newer and is the one kept.
        QTest::newRow("the clock's time zone moves west between them")
            << QByteArray("Pacific/Kiritimati") << QByteArray("America/New_York") << false << false;
        // Both runs may fall in one second, yet the two names must differ and only the second
        // backup stays.
        QTest::newRow("two in one second") << QByteArray("UTC") << QByteArray("UTC") << false << false;
        // The two diaries have different identities, so each run's --keep 1 spares the other
        // diary's backup and both files stay.
        QTest::newRow("two diaries both called data.sql")
            << QByteArray("Europe/Berlin") << QByteArray("Europe/Berlin") << true << true;
    }
    void pruningAcrossRuns()
    {
        QFETCH(QByteArray, firstZone);
        QFETCH(QByteArray, secondZone);
        QFETCH(bool, twoDiaries);
        QFETCH(bool, bothKept);
        TestDiary diary;
        TestDiary other;
        QTemporaryDir dir;
        const QStringList toKeepOne
            = {QStringLiteral("--to"), dir.path(), QStringLiteral("--keep"), QStringLiteral("1")};
        // Both runs write to the same folder, so the second run prunes what the first one left.
        const AdminRun first = backupIn(firstZone, diary, toKeepOne);
        const AdminRun second = backupIn(secondZone, twoDiaries ? other : diary, toKeepOne);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(second.exitCode, 0);
        const QString firstName = QFileInfo(first.outText().trimmed()).fileName();
        const QString secondName = QFileInfo(second.outText().trimmed()).fileName();
        QVERIFY(firstName != secondName);
        QStringList expected = bothKept ? QStringList{firstName, secondName} : QStringList{secondName};
        expected.sort();
        QCOMPARE(filesIn(dir.path()), expected);
    }

    // A missing folder is made the owner's alone; an existing one keeps its
    // mode. The backup is 0600 whatever the umask.
    void folderAndFileModes_data()
    {
        // The path is taken relative to the temporary folder; "usb/backups" needs two levels made.
        QTest::addColumn<QString>("folder");   // below a new temporary folder
        QTest::addColumn<int>("existingMode"); // -1: missing
        QTest::addColumn<int>("expectedMode");
        QTest::newRow("a missing folder") << QStringLiteral("backups") << -1 << 0700;
        QTest::newRow("a missing folder in a missing folder") << QStringLiteral("usb/backups") << -1 << 0700;
        // 01777 carries the sticky bit; the run must leave it and the world-writable bits as they
        // were.
        QTest::newRow("a shared folder, sticky and world-writable") << QStringLiteral("shared") << 01777 << 01777;
        QTest::newRow("an ordinary folder") << QStringLiteral("mine") << 0755 << 0755;
    }
    void folderAndFileModes()
    {
        QFETCH(QString, folder);
        QFETCH(int, existingMode);
        QFETCH(int, expectedMode);
        TestDiary diary;
        QTemporaryDir dir;
        const QString path = dir.filePath(folder);
        // An existing folder is made and given its mode before the run. A missing one is left for
        // the program to make.
        if (existingMode >= 0) {
            QVERIFY(QDir().mkpath(path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)) == 0);
        }
        // The child inherits umask 0, so the 0700 and 0600 checked below must come from the
        // program itself and not from the umask. The old umask is restored straight after.
        const mode_t umaskBefore = ::umask(0);
        const AdminRun run
            = runAdmin(withDb(QStringLiteral("backup"), diary) + QStringList{QStringLiteral("--to"), path});
        ::umask(umaskBefore);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(modeOf(path), expectedMode);
        QCOMPARE(modeOf(run.outText().trimmed()), 0600);
        QCOMPARE(filesIn(path), QStringList{QFileInfo(run.outText().trimmed()).fileName()});
    }

    // A backup is a copy of the pages: a sealed diary's texts stay sealed in
    // it, and it opens with the diary's password.
    void backupOfASealedDiaryStaysSealed_data()
    {
        QTest::addColumn<TestDiary::Kind>("kind");
        QTest::addColumn<bool>("textInTheClear");
        QTest::newRow("sealed") << TestDiary::Kind::Sealed << false;
        QTest::newRow("plain, as diaries were before sealing") << TestDiary::Kind::Plain << true;
    }
    // The test searches the backup's raw bytes for the UTF-8 of the text. It is found only in a
    // plain diary's backup. Either way the stored rows equal the diary's own.
    void backupOfASealedDiaryStaysSealed()
    {
        QFETCH(TestDiary::Kind, kind);
        QFETCH(bool, textInTheClear);
        TestDiary diary(kind);
        const QString text = QStringLiteral("白鹤在湖边 a heron by the lake");
        diary.addEntry(QDate(2026, 12, 13), text);
        QTemporaryDir dir;
        const AdminRun run
            = runAdmin(withDb(QStringLiteral("backup"), diary) + QStringList{QStringLiteral("--to"), dir.path()});
        QCOMPARE(run.exitCode, 0);
        const QString backup = run.outText().trimmed();
        QCOMPARE(fileBytes(backup).contains(text.toUtf8()), textInTheClear);
        QCOMPARE(storedRows(backup), storedRows(diary.path()));
    }

    // A diary made by an earlier version has no identity: its first backup
    // gives it one, and the backups after name the same.
    void firstBackupGivesTheDiaryAnIdentity()
    {
        // Setting application_id to 0 takes the identity away. It is read only after the first
        // backup has given one. The first backup's name and the next one's must both carry that
        // nonzero identity.
        TestDiary diary;
        diary.exec(QStringLiteral("PRAGMA application_id = 0"));
        QTemporaryDir dir;
        const QStringList backup
            = withDb(QStringLiteral("backup"), diary) + QStringList{QStringLiteral("--to"), dir.path()};
        const AdminRun first = runAdmin(backup);
        QCOMPARE(first.exitCode, 0);
        const QString id = identityOf(diary);
        QVERIFY(id != QLatin1String("00000000"));
        QVERIFY2(first.outText().contains(QStringLiteral("/data-%1-").arg(id)), qPrintable(first.outText()));
        QVERIFY(runAdmin(backup).outText().contains(QStringLiteral("/data-%1-").arg(id)));
    }

    void verify_data()
    {
        // Values starting with "@" pick a special setup in verify(). Anything else runs as SQL on
        // the diary, and an empty value changes nothing.
        QTest::addColumn<QString>("setup"); // SQL run on the diary, or a file to put in its place
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reported");

        // Settings are {passes, memory in KiB}: {3, 64 * 1024} is reported as "64 MiB, 3 passes",
        // while {1, 8} below is reported as 8 KiB and 1 pass.
        QTest::newRow("a sound diary") << QStringLiteral("@full-cost envelope") << 0
                                       << QStringLiteral("password: key envelope (texts encrypted; "
                                                         "Argon2id, 64 MiB, 3 passes)");
        // A weak envelope still exits 0; it only draws a warning.
        QTest::newRow("a weak envelope") << QStringLiteral("@weak envelope") << 0
                                         << QStringLiteral("warning: the key envelope's Argon2id settings (8 KiB, 1 "
                                                           "passes) are below this release's (65536 KiB, 3 passes)");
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
        // The password row is kept but its value is Null, which is a problem of its own.
        QTest::newRow("a Null password") << QStringLiteral("UPDATE admin SET pass = NULL") << 1
                                         << QStringLiteral("problem: the password is Null");
        // A clear password still counts as sound, so the exit is 0.
        QTest::newRow("a password in the clear")
            << QStringLiteral("UPDATE admin SET pass = 'secret'") << 0 << QStringLiteral("password: in the clear");
        // Rows another program added in the clear, the header's record that
        // every text is sealed cleared: planted all the same (a problem),
        // and counted for what they are too.
        const QString converting = QStringLiteral("PRAGMA user_version = 0; ");
        // 2026-12-01 holds the one extra entry verify() adds and lies outside fillSeveralPages'
        // days. A second row for it makes exactly one such day.
        QTest::newRow("two rows for one day")
            << converting + QStringLiteral("INSERT INTO yz (yz, date) VALUES ('again', '2026-12-01 00:00:00')") << 1
            << QStringLiteral("days with more than one row: 1");
        QTest::newRow("a row with a time of day")
            << converting + QStringLiteral("INSERT INTO yz (yz, date) VALUES ('morning', '2026-12-03 08:30:00')") << 1
            << QStringLiteral("rows with a time of day: 1");
        // No converting prefix here: a Null text is only counted, and the exit stays 0.
        QTest::newRow("a Null text") << QStringLiteral("INSERT INTO yz (yz, date) VALUES (NULL, '2026-12-04 00:00:00')")
                                     << 0 << QStringLiteral("Null texts: 1");
        QTest::newRow("a date that is no day")
            << converting + QStringLiteral("INSERT INTO yz (yz, date) VALUES ('?', '2026/12/05')") << 1
            << QStringLiteral("rows without a day: 1");
        QTest::newRow("a text in the clear, the flag cleared")
            << converting + QStringLiteral("INSERT INTO yz (yz, date) VALUES ('plain', '2026-12-06 00:00:00')") << 1
            << QStringLiteral("(changed behind its back?): 1 (2026-12-06)");
        // Once every text was sealed, a text in the clear is not the program's.
        QTest::newRow("a planted text")
            << QStringLiteral("UPDATE yz SET yz = 'planted' WHERE date = '2026-12-01 00:00:00'") << 1
            << QStringLiteral("problem: texts stored in the clear in a diary whose texts are all encrypted, so not "
                              "written by the program (changed behind its back?): 1 (2026-12-01)");
        // A clear row is inserted without clearing the header's record, and the report names its
        // day.
        QTest::newRow("a planted row") << QStringLiteral(
            "INSERT INTO yz (yz, date) VALUES ('planted', '2026-12-07 00:00:00')")
                                       << 1 << QStringLiteral("(changed behind its back?): 1 (2026-12-07)");
        // The row keeps its sealed text but gets another date. The text then no longer opens, and
        // the report names the new day, 2026-12-02.
        QTest::newRow("an entry moved to another day")
            << QStringLiteral("UPDATE yz SET date = '2026-12-02 00:00:00' WHERE date = '2026-12-01 00:00:00'") << 1
            << QStringLiteral("problem: entries that do not open (damaged or moved): 1 (2026-12-02)");
    }
    // Every case starts with 41 sealed entries, 40 over several pages and one on 2026-12-01 for
    // the SQL cases to target. The file's bytes are taken after setup, so verify must leave the
    // file exactly as it found it. A missing file must stay missing.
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
        else if (setup == QLatin1String("@full-cost envelope"))
            diary.exec(
                QStringLiteral("UPDATE admin SET pass = '%1'")
                    .arg(KeyEnvelope::make(TestDiary::Password, *diary.key(), KeyEnvelope::Settings{3, 64 * 1024})));
        else if (setup == QLatin1String("@weak envelope"))
            diary.exec(QStringLiteral("UPDATE admin SET pass = '%1'")
                           .arg(KeyEnvelope::make(TestDiary::Password, *diary.key(), KeyEnvelope::Settings{1, 8})));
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

    // `encrypt` on an encrypted diary makes a weak key envelope anew with the
    // release's settings; verify then no longer warns.
    void encryptWrapsAWeakEnvelopeAnew()
    {
        // The diary gets an envelope at {1 pass, 8 KiB}. After encrypt the stored envelope must
        // use 64 MiB and 3 passes. The stored rows are unchanged, so only the envelope was made
        // anew, not the texts, and verify no longer warns.
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 1), QStringLiteral("第一天"));
        diary.exec(QStringLiteral("UPDATE admin SET pass = '%1'")
                       .arg(KeyEnvelope::make(TestDiary::Password, *diary.key(), KeyEnvelope::Settings{1, 8})));
        const StoredRows rows = storedRows(diary.path());
        const AdminRun run = runAdmin(withDb(QStringLiteral("encrypt"), diary));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("made anew")), qPrintable(run.err));
        const KeyEnvelope::Settings now = KeyEnvelope::settingsOf(diary.storedPassword().toString());
        QCOMPARE(now.memoryKiB, 64ULL * 1024);
        QCOMPARE(now.passes, 3ULL);
        QCOMPARE(storedRows(diary.path()), rows);
        const AdminRun verified = runAdmin(withDb(QStringLiteral("verify"), diary));
        QCOMPARE(verified.exitCode, 0);
        QVERIFY2(!verified.outText().contains(QLatin1String("below this release's")), qPrintable(verified.outText()));
    }

    // verify tells the age of the diary's newest backup beside it, and warns
    // after a week without one.
    void verifyTellsTheNewestBackup_data()
    {
        // The planted files go in a "backups" folder beside the diary, where verify looks.
        QTest::addColumn<QStringList>("present"); // in backups beside the diary; "@": its identity
        QTest::addColumn<QString>("newest");
        QTest::addColumn<QString>("warning");
        QTest::newRow("none") << QStringList() << QStringLiteral("newest backup: none")
                              << QStringLiteral("warning: there is no backup of the diary in");
        QTest::newRow("only another diary's and an earlier version's")
            << QStringList{QStringLiteral("data-0badf00d-%1.sql").arg(stampAgo(60)),
                           QStringLiteral("data-2026-12-13-083000.sql")}
            << QStringLiteral("newest backup: none") << QStringLiteral("warning: there is no backup of the diary in");
        // The newest is 8 × 86400 s old, shown as 192 hours. That is over a week, so it is warned
        // about, and the nine-day-old one plays no part.
        QTest::newRow("eight days old") << QStringList{QStringLiteral("data-@-%1.sql").arg(stampAgo(8 * 86400)),
                                                       QStringLiteral("data-@-%1.sql").arg(stampAgo(9 * 86400))}
                                        << QStringLiteral("(192 hours old)")
                                        << QStringLiteral("warning: the newest backup is 8 days old");
        // 2 × 3600 + 60 s, 7260 s in all, is shown as 2 hours. It is within a week, so no warning
        // may appear.
        QTest::newRow("two hours old") << QStringList{QStringLiteral("data-@-%1.sql").arg(stampAgo(2 * 3600 + 60)),
                                                      QStringLiteral("data-@-%1.sql").arg(stampAgo(9 * 86400))}
                                       << QStringLiteral("(2 hours old)") << QString();
    }
    void verifyTellsTheNewestBackup()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, newest);
        QFETCH(QString, warning);
        // The full-cost envelope keeps its own warning away, so any "warning: " in the output can
        // come only from the backups.
        TestDiary diary;
        // At the release's Argon2id settings: the fixtures' cheap ones earn a warning of their own.
        diary.exec(QStringLiteral("UPDATE admin SET pass = '%1'")
                       .arg(KeyEnvelope::make(TestDiary::Password, *diary.key(), KeyEnvelope::Settings{3, 64 * 1024})));
        const QString folder = diary.folder() + QStringLiteral("/backups");
        QVERIFY(QDir().mkpath(folder));
        // Each name is a copy, so replacing "@" leaves `present` itself untouched.
        for (QString name : present)
            writeBytes(folder + u'/' + name.replace(u'@', identityOf(diary)), "a backup");
        const AdminRun run = runAdmin(withDb(QStringLiteral("verify"), diary));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.outText().contains(newest), qPrintable(run.outText()));
        QCOMPARE(run.outText().contains(QLatin1String("warning: ")), !warning.isEmpty());
        QVERIFY2(run.outText().contains(warning), qPrintable(run.outText()));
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
    // The diary has one entry of its own. The backup is a copy of another diary with 40 entries,
    // then damaged as the case says. Restore must fail and report that nothing was restored. The
    // diary and the backup keep their bytes, and no .bak or temporary file appears beside the
    // diary.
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
            // Keeps the first half of the bytes, cutting the database off mid-file.
            writeBytes(backup, bytes.left(bytes.size() / 2));
        } else if (damage == QLatin1String("page")) {
            damagePage(backup);
        } else {
            SQLite::Database db(backup.toStdString(), SQLite::OPEN_READWRITE);
            // The file stays a sound database but lacks the diary table, or has a password table
            // with no row.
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

    // After a backup, an entry is added and then the backup is restored. The diary's rows must be
    // those at the time of the backup. The replaced file must survive beside it as "data.sql.bak-"
    // followed by more, holding the later rows. The restored file is 0600 and passes the integrity
    // check.
    void restorePutsTheBackupInPlace()
    {
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 12), QStringLiteral("昨天"));
        QTemporaryDir dir;
        const AdminRun backedUp
            = runAdmin(withDb(QStringLiteral("backup"), diary) + QStringList{QStringLiteral("--to"), dir.path()});
        QCOMPARE(backedUp.exitCode, 0);
        const StoredRows atBackup = storedRows(diary.path());
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("今天, 备份之后"));
        const StoredRows later = storedRows(diary.path());

        const AdminRun run
            = runAdmin(withDb(QStringLiteral("restore"), diary) + QStringList{backedUp.outText().trimmed()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(storedRows(diary.path()), atBackup);
        const QStringList names
            = QDir(diary.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        // Sorted by name, "data.sql" comes first because it is a prefix of the kept copy's name.
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0], QStringLiteral("data.sql"));
        QVERIFY2(names[1].startsWith(QLatin1String("data.sql.bak-")), qPrintable(names[1]));
        QCOMPARE(storedRows(diary.folder() + u'/' + names[1]), later);
        QCOMPARE(modeOf(diary.path()), 0600);
        QVERIFY(integrityOk(diary.path()));
    }

    // Restoring to a path where no diary exists makes the diary from the backup and keeps no .bak
    // file, since there was nothing to replace.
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
        // The write lock is held by this process until the ROLLBACK below. runAdmin blocks
        // meanwhile, so the restore must give up on its own wait.
        writer.exec("BEGIN IMMEDIATE");
        writer.exec("UPDATE yz SET yz = 'changing'");

        const AdminRun run = runAdmin(withDb(QStringLiteral("restore"), diary) + QStringList{source.path()});
        QVERIFY(run.exitCode != 0);
        writer.exec("ROLLBACK");
        // After the rollback the diary holds exactly its one original entry, and no .bak copy was
        // left behind.
        QCOMPARE(storedRows(diary.path()),
                 (StoredRows{{QStringLiteral("2026-12-13 00:00:00"), QStringLiteral("写到一半")}}));
        QCOMPARE(QDir(diary.folder()).entryList({QStringLiteral("data.sql.bak*")}, QDir::Files), QStringList());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestAdminBackup)
#include "tst_admin_backup.moc"
