// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin restore and init as they put a new file at the diary's
// path, and verify and restore before a file built to hang them.
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryfile.h"
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds "<command> --db <path>". Callers append any further arguments.
QStringList withDb(const QString &command, const QString &path)
{
    return {command, QStringLiteral("--db"), path};
}

bool integrityOk(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    return db.execAndGet("PRAGMA integrity_check").getString() == "ok";
}

// A writer killed in the middle of a large change: its journal is left hot
// beside the diary. The change goes through the store's own row writer.
void leaveHotJournal(const TestDiary &diary)
{
    // The write happens in a child process, so its abrupt exit cannot take the test runner with
    // it. The parent waits and then checks what was left.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens its own connection and hands it to the store as the diary at that path.
        Diary db = Diary::adopt(std::make_unique<SQLite::Database>(diary.path().toStdString(), SQLite::OPEN_READWRITE),
                                diary.path());
        // With a one-page cache, SQLite has to spill changed pages into the database file before
        // commit. That writes the rollback journal and leaves the file half changed.
        db.connection().exec("PRAGMA cache_size = 1");
        db.connection().exec("BEGIN");
        DiaryEntries::Writer writer(db, diary.key());
        // Four hundred entries of 4000 bytes each, about 1.6 MB, far beyond the one-page cache.
        const QByteArray text(4000, 'x');
        for (int day = 0; day < 400; ++day)
            writer.add(EntryDate(QDate(2020, 1, 1).addDays(day)), text);
        ::_exit(0); // no commit, no rollback: as if killed
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The journal beside the diary must hold data. A failure here returns only from this helper,
    // but QTest still records it.
    QVERIFY(QFileInfo(diary.path() + QStringLiteral("-journal")).size() > 0);
}

// Lists files, hidden ones included, that match one wildcard pattern, sorted by name.
QStringList namesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

// A copy of `diary` in which `table` is a view that never ends.
QString endlessView(const TestDiary &diary, const QString &folder, const char *table)
{
    // The copy is written as endless.sql in the given folder.
    const QString path = folder + QStringLiteral("/endless.sql");
    QFile::copy(diary.path(), path);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    const std::string name = table;
    // The real table is renamed to kept_<name>, so that a view can take its name.
    db.exec("ALTER TABLE " + name + " RENAME TO kept_" + name);
    // The view counts upward with no end. Its columns are named as the tools expect: an id, the
    // text or password field depending on the table, and a fixed date. Any read of it without a
    // limit never finishes.
    db.exec("CREATE VIEW " + name
            + " AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
              "SELECT i AS id, i AS "
            + std::string(table == std::string(DiaryFormat::EntryTable) ? DiaryFormat::TextField
                                                                        : DiaryFormat::PasswordField)
            + ", '2026-12-13' AS " + DiaryFormat::DateField + " FROM n");
    return path;
}

} // namespace

class TestAdminRestore : public QObject
{
    Q_OBJECT

private slots:
    // The diary was moved away after a writer was killed; what init or
    // restore puts at the path must not take the old file's journal.
    void aStaleJournalIsMovedAside_data()
    {
        // Both commands that create a new file at the diary's path.
        QTest::addColumn<QString>("command");
        QTest::newRow("restore") << QStringLiteral("restore");
        QTest::newRow("init") << QStringLiteral("init");
    }
    void aStaleJournalIsMovedAside()
    {
        QFETCH(QString, command);
        TestDiary source;
        source.addEntry(QDate(2026, 12, 12), QStringLiteral("备份里的日记"));
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("原来的日记"));
        // After this, a hot journal sits at the diary's path plus "-journal". Moving only the
        // diary away leaves that journal waiting for whatever file next takes the path.
        leaveHotJournal(diary);
        QVERIFY(QFile::rename(diary.path(), diary.folder() + QStringLiteral("/moved.sql")));

        // restore takes the backup as the argument after --db, while init takes none.
        const QStringList arguments = withDb(command, diary.path())
            + (command == QLatin1String("restore") ? QStringList{source.path()} : QStringList());
        // The line on standard input is the passphrase input the tool reads.
        const AdminRun run = runAdmin(arguments, "secret\n");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(runAdmin(withDb(QStringLiteral("verify"), diary.path()), "secret\n").exitCode, 0);
        QVERIFY(integrityOk(diary.path()));
        // Restore must yield the backup's rows. Init must yield an empty diary, with nothing
        // replayed from the old journal.
        QCOMPARE(storedRows(diary.path()),
                 command == QLatin1String("restore") ? storedRows(source.path()) : StoredRows());
        // The tool reports the interrupted change. No journal remains at the diary's path, and
        // exactly one copy has been renamed aside with a stale- suffix.
        QVERIFY2(run.err.contains(QLatin1String("interrupted change")), qPrintable(run.err));
        QVERIFY(!QFile::exists(diary.path() + QStringLiteral("-journal")));
        QCOMPARE(namesIn(diary.folder(), QStringLiteral("data.sql-journal.stale-*")).size(), 1);
    }

    // A backup kept in the clear over an encrypted diary would decrypt it:
    // refused without --force, saying why; with it, said after the restore.
    void plainBackupOverAnEncryptedDiary_data()
    {
        // diaryKind and backupKind say whether each file is sealed or plain. restored, warned and
        // force give the expected outcome for each pairing.
        QTest::addColumn<TestDiary::Kind>("diaryKind");
        QTest::addColumn<TestDiary::Kind>("backupKind");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("warned");
        using K = TestDiary::Kind;
        // Only a plain backup over a sealed diary triggers the warning. Without --force it is
        // refused, and with it the restore happens but the warning is still given.
        QTest::newRow("plain over encrypted") << K::Sealed << K::Plain << false << false << true;
        QTest::newRow("plain over encrypted, --force") << K::Sealed << K::Plain << true << true << true;
        QTest::newRow("encrypted over encrypted") << K::Sealed << K::Sealed << false << true << false;
        QTest::newRow("plain over plain") << K::Plain << K::Plain << false << true << false;
        QTest::newRow("encrypted over plain") << K::Plain << K::Sealed << false << true << false;
    }
    void plainBackupOverAnEncryptedDiary()
    {
        QFETCH(TestDiary::Kind, diaryKind);
        QFETCH(TestDiary::Kind, backupKind);
        QFETCH(bool, force);
        QFETCH(bool, restored);
        QFETCH(bool, warned);
        TestDiary diary(diaryKind);
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("现在的日记"));
        TestDiary backup(backupKind);
        backup.addEntry(QDate(2026, 12, 1), QStringLiteral("备份里的日记"));
        const QByteArray before = fileBytes(diary.path());
        const AdminRun run = runAdmin(withDb(QStringLiteral("restore"), diary.path()) + QStringList{backup.path()}
                                      + (force ? QStringList{QStringLiteral("--force")} : QStringList()));
        // A refusal must give exit code 1 exactly.
        QCOMPARE(run.exitCode, restored ? 0 : 1);
        // Either wording counts: the one given before a refusal or the one given after a forced
        // restore.
        QCOMPARE(run.err.contains(QLatin1String("no longer be encrypted"))
                     || run.err.contains(QLatin1String("no longer encrypted")),
                 warned);
        if (restored) {
            QCOMPARE(storedRows(diary.path()), storedRows(backup.path()));
        } else {
            QVERIFY2(run.err.contains(QLatin1String("--force")), qPrintable(run.err));
            QCOMPARE(fileBytes(diary.path()), before);
            // A refused restore leaves the diary's bytes as they were and keeps no .bak- copy.
            QCOMPARE(namesIn(diary.folder(), QStringLiteral("data.sql.bak-*")), QStringList());
        }
    }

    // Each restore keeps the diary it replaced under a name of its own.
    void restoringTwiceKeepsBothDiaries()
    {
        // Three diaries: the one restored into, and two backups applied one after the other.
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("第一次恢复之前"));
        TestDiary backup;
        backup.addEntry(QDate(2026, 12, 1), QStringLiteral("备份"));
        TestDiary older;
        older.addEntry(QDate(2026, 11, 1), QStringLiteral("更早的备份"));
        const StoredRows first = storedRows(diary.path());
        QCOMPARE(runAdmin(withDb(QStringLiteral("restore"), diary.path()) + QStringList{backup.path()}).exitCode, 0);
        const StoredRows second = storedRows(diary.path());
        const AdminRun run = runAdmin(withDb(QStringLiteral("restore"), diary.path()) + QStringList{older.path()});
        QCOMPARE(run.exitCode, 0);

        // Each restore keeps the diary it replaced as a .bak- file. Two restores must leave two
        // such files, each with mode 0600, holding the original and the first restore's result.
        const QStringList kept = namesIn(diary.folder(), QStringLiteral("data.sql.bak-*"));
        QCOMPARE(kept.size(), 2);
        QList<StoredRows> keptRows;
        for (const QString &name : kept) {
            keptRows << storedRows(diary.folder() + u'/' + name);
            QCOMPARE(modeOf(diary.folder() + u'/' + name), 0600);
        }
        QVERIFY(keptRows.contains(first));
        QVERIFY(keptRows.contains(second));
        // After both restores, the diary holds the older backup's rows.
        QCOMPARE(storedRows(diary.path()), storedRows(older.path()));
    }

    // A backup built from the owner's own diary, its header's record that
    // every text is sealed cleared and a text in the clear added: the text
    // is planted, the backup refused, the diary left as it is.
    void aBackupWithAPlantedTextIsRefused()
    {
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 12), QStringLiteral("真的日记"));
        QTemporaryDir dir;
        const QString crafted = dir.path() + QStringLiteral("/crafted.sql");
        // The crafted backup starts as a copy of the owner's real diary.
        QVERIFY(QFile::copy(diary.path(), crafted));
        {
            SQLite::Database db(crafted.toStdString(), SQLite::OPEN_READWRITE);
            // Clears user_version in the header and adds a row in the clear to table yz.
            db.exec("PRAGMA user_version = 0");
            db.exec("INSERT INTO yz (yz, date) VALUES ('假的日记', '2026-12-13 00:00:00')");
        }
        const QByteArray before = fileBytes(diary.path());
        const AdminRun run = runAdmin(withDb(QStringLiteral("restore"), diary.path()) + QStringList{crafted});
        // The refusal must name the planted row's day, and the diary must keep its bytes.
        QVERIFY2(run.exitCode > 0 && run.err.contains(QStringLiteral("2026-12-13")), qPrintable(run.err));
        QCOMPARE(fileBytes(diary.path()), before);
    }

    // A table the tools read that is a view without end: refused, quickly.
    void anEndlessViewIsRefused_data()
    {
        // Four rows: verify and restore, each against the entry table and the password table.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("table");
        for (const char *command : {"verify", "restore"}) {
            for (const char *table : {DiaryFormat::EntryTable, DiaryFormat::PasswordTable})
                QTest::addRow("%s, %s", command, table) << QString::fromLatin1(command) << QString::fromLatin1(table);
        }
    }
    void anEndlessViewIsRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, table);
        TestDiary diary;
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("日记"));
        QTemporaryDir dir;
        const QString hostile = endlessView(diary, dir.path(), table.toLatin1().constData());
        const QByteArray before = fileBytes(diary.path());

        // verify reads the hostile file directly. restore uses it as the backup for the real
        // diary, which must keep its bytes.
        const AdminRun run = command == QLatin1String("verify")
            ? runAdmin(withDb(command, hostile))
            : runAdmin(withDb(command, diary.path()) + QStringList{hostile});
        QVERIFY2(run.exitCode > 0, qPrintable(run.err));
        QCOMPARE(fileBytes(diary.path()), before);
    }

    // Whatever SQLite is asked to run past the limit is stopped.
    void theWorkLimitStopsAnEndlessQuery()
    {
        TestDiary diary;
        // Opens the diary and sets a 200 ms work limit on that connection.
        Diary db = Diary::inspect(diary.path());
        Diary::WorkLimit limit(db, std::chrono::milliseconds(200));
        QElapsedTimer timer;
        timer.start();
        // The endless count must end in an SQLite::Exception, and passed() must then report that
        // the limit was reached. The 30 s bound only catches a limit that never acts.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                                 db.connection().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                                      "SELECT count(*) FROM n"));
        QVERIFY(limit.passed());
        QVERIFY(timer.elapsed() < 30000);
    }

    void verifyWarnsWhenOthersCanRead_data()
    {
        // fileMode and folderMode are set on the diary file and its folder. warned lists the
        // warnings expected, in the order file then folder.
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QStringList>("warned");
        // 0600 and 0700 let no one but the owner in. 0644 opens the file to all, 0750 opens the
        // folder to the group, and 0640 with 0755 opens both.
        QTest::newRow("the owner's alone") << 0600 << 0700 << QStringList();
        QTest::newRow("file readable by all") << 0644 << 0700 << QStringList{QStringLiteral("the diary file")};
        QTest::newRow("folder open to the group") << 0600 << 0750 << QStringList{QStringLiteral("its folder")};
        QTest::newRow("both") << 0640 << 0755
                              << QStringList{QStringLiteral("the diary file"), QStringLiteral("its folder")};
    }
    void verifyWarnsWhenOthersCanRead()
    {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(QStringList, warned);
        TestDiary diary;
        QCOMPARE(::chmod(QFile::encodeName(diary.path()).constData(), static_cast<mode_t>(fileMode)), 0);
        QCOMPARE(::chmod(QFile::encodeName(diary.folder()).constData(), static_cast<mode_t>(folderMode)), 0);
        const AdminRun run = runAdmin(withDb(QStringLiteral("verify"), diary.path()));
        // A permission warning does not fail verify, so the exit code stays 0.
        QCOMPARE(run.exitCode, 0);
        QStringList found;
        // Each warning is matched with the exact path of the file or folder it names.
        if (run.outText().contains(QStringLiteral("the diary file %1 lets other users in").arg(diary.path())))
            found << QStringLiteral("the diary file");
        if (run.outText().contains(QStringLiteral("its folder %1 lets other users in").arg(diary.folder())))
            found << QStringLiteral("its folder");
        QCOMPARE(found, warned);
    }
};

QTEST_GUILESS_MAIN(TestAdminRestore)
#include "tst_admin_restore.moc"
