// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin merge: the passwords it asks for, what it writes and what
// it leaves alone, and the other copy set aside.
#include "store/diary.h"
#include "store/diaryencryption.h"
#include "store/diaryentries.h"
#include "store/diarylock.h"
#include "tests/testsupport.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

const QDate Day(2026, 12, 14);

void addEntry(const QString &path, const DataKey *key, const QDate &day, const char *text)
{
    Diary diary = Diary::open(path);
    DiaryEntries::Writer(diary, key).add(EntryDate(day), QByteArray(text));
}

// A byte copy of `diary` at `other` whose password was then changed to
// "other" (its texts sealed anew under a fresh key), with a day of its own.
void copyUnderAnotherPassword(const TestDiary &diary, const QString &other)
{
    QVERIFY(QFile::copy(diary.path(), other));
    DiaryEncryption::NewKey fresh = DiaryEncryption::newKey(QStringLiteral("other"));
    {
        Diary copy = Diary::open(other);
        Diary::Transaction transaction(copy);
        DiaryEncryption::sealUnder(copy, diary.key(), fresh);
        transaction.commit();
    }
    addEntry(other, &fresh.key, Day.addDays(1), "只在另一份");
}

// Starts mossvale-admin merge of `other` into `diary` and kills it with
// SIGKILL `afterMs` after it started (lets it end when negative). Returns how
// long it ran.
qint64 mergeKilledAfter(const QString &diary, const QString &other, int afterMs)
{
    QProcess process;
    QElapsedTimer clock;
    process.start(QStringLiteral(MOSSVALE_ADMIN), {QStringLiteral("merge"), other, QStringLiteral("--db"), diary});
    clock.start();
    process.write("secret\n");
    process.closeWriteChannel();
    if (afterMs >= 0 && !process.waitForFinished(afterMs))
        ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished(60000);
    return clock.elapsed();
}

} // namespace

class TestAdminMerge : public QObject
{
    Q_OBJECT

private slots:
    // A sync service put a copy without this machine's last day in place of
    // the diary: the tool's next command that reads texts puts it back, and
    // says so; the command after says nothing more.
    void nextCommandPutsBackWhatTheFileLacks()
    {
        TestDiary diary;
        const QString older = diary.folder() + QStringLiteral("/older.sql");
        QVERIFY(QFile::copy(diary.path(), older));
        addEntry(diary.path(), diary.key(), Day, "这台电脑写的");
        QVERIFY(QFile::remove(diary.path()) && QFile::rename(older, diary.path()));
        QCOMPARE(diary.entriesOn(Day), QList<QVariant>());

        const AdminRun stats = runAdmin({QStringLiteral("stats"), QStringLiteral("--db"), diary.path()});
        QCOMPARE(stats.exitCode, 0);
        QVERIFY2(stats.err.contains(Day.toString(Qt::ISODate)), qPrintable(stats.err));
        QCOMPARE(diary.entriesOn(Day), QList<QVariant>{QStringLiteral("这台电脑写的")});
        const AdminRun again = runAdmin({QStringLiteral("stats"), QStringLiteral("--db"), diary.path()});
        QVERIFY2(!again.err.contains(Day.toString(Qt::ISODate)), qPrintable(again.err));
    }

    // The other copy's password was changed on its machine: asked for after
    // ours (the input holds the two lines, no more), and its texts come in
    // sealed under ours. The other copy is
    // never written, and goes into the backups folder whole.
    void otherPasswordAskedOnceAndCopySetAside()
    {
        TestDiary diary;
        addEntry(diary.path(), diary.key(), Day, "两边都有");
        const QString other = diary.folder() + QStringLiteral("/data.sync-conflict-20261214-101010-ABCDEFG.sql");
        copyUnderAnotherPassword(diary, other);
        const QByteArray otherBytes = fileBytes(other);

        const AdminRun run = runAdmin({QStringLiteral("merge"), other, QStringLiteral("--db"), diary.path()},
                                      QByteArrayLiteral("secret\nother\n"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.outLines().contains(QStringLiteral("added 2026-12-15")));
        QVERIFY(run.outText().contains(QStringLiteral("added 1, updated 0, deleted 0, kept both 0")));
        QCOMPARE(storedRows(diary.path()),
                 (StoredRows{{QStringLiteral("2026-12-14 00:00:00"), QStringLiteral("两边都有")},
                             {QStringLiteral("2026-12-15 00:00:00"), QStringLiteral("只在另一份")}}));
        QVERIFY(!QFile::exists(other));
        const QString kept = diary.folder() + QStringLiteral("/backups/data.sync-conflict-20261214-101010-ABCDEFG.sql");
        QCOMPARE(fileBytes(kept), otherBytes);
    }

    // A dry run, a wrong password for the other copy and an open diary
    // window change nothing and leave the other copy where it is.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("dry run") << QStringList{QStringLiteral("--dry-run")} << QByteArray("secret\nother\n") << false
                                 << 0 << "would add 2026-12-15";
        QTest::newRow("wrong password of the other copy")
            << QStringList() << QByteArray("secret\nwrong\n") << false << 1 << "wrong password for";
        QTest::newRow("diary window open")
            << QStringList() << QByteArray("secret\nother\n") << true << 1 << "close the window first";
    }
    void refusalsChangeNothing()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, input);
        QFETCH(bool, windowOpen);
        QFETCH(int, exitCode);
        QFETCH(QString, said);

        TestDiary diary;
        const QString other = diary.folder() + QStringLiteral("/data (conflicted copy 2026-12-14 101010).sql");
        copyUnderAnotherPassword(diary, other);
        const QByteArray ourBytes = fileBytes(diary.path());
        const QByteArray otherBytes = fileBytes(other);
        std::optional<DiaryLock> window;
        if (windowOpen) {
            window.emplace(diary.path());
            QCOMPARE(window->take(), DiaryLock::State::Held);
        }
        const AdminRun run = runAdmin(
            QStringList{QStringLiteral("merge"), other, QStringLiteral("--db"), diary.path()} + options, input);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((run.outText() + run.err).contains(said), qPrintable(run.outText() + run.err));
        QCOMPARE(fileBytes(diary.path()), ourBytes);
        QCOMPARE(fileBytes(other), otherBytes);
        QVERIFY(!QDir(diary.folder() + QStringLiteral("/backups")).exists());
    }

    // kill -9 at moments spread over the second half of a merge of 1,500
    // days (the first is the start and the key): the diary holds
    // all of them or none, and the other copy is in its place or whole in
    // the backups (moved only once the merge is committed); merging it again
    // finishes the work.
    void killedMergeLeavesTheDiaryBeforeOrAfter()
    {
        constexpr int Days = 1500, Runs = 10;
        TestDiary base;
        addEntry(base.path(), base.key(), Day, "两边都有");
        QTemporaryDir work;
        const QString otherBase = work.filePath(QStringLiteral("other-base.sql"));
        QVERIFY(QFile::copy(base.path(), otherBase));
        {
            Diary other = Diary::open(otherBase);
            Diary::Transaction transaction(other);
            DiaryEntries::Writer writer(other, base.key());
            for (int i = 1; i <= Days; ++i)
                writer.add(EntryDate(Day.addDays(-i)), QByteArray("只在另一份里的一天"));
            transaction.commit();
        }
        const StoredRows before = storedRows(base.path());
        const QString diary = base.folder() + QStringLiteral("/merged.sql");
        const QString other = base.folder() + QStringLiteral("/data.sync-conflict-20261214-101010-ABCDEFG.sql");
        const QString keptOther
            = base.folder() + QStringLiteral("/backups/data.sync-conflict-20261214-101010-ABCDEFG.sql");
        const auto fresh = [&] {
            QFile::remove(diary);
            QFile::remove(diary + QStringLiteral("-journal"));
            QFile::remove(other);
            QDir(base.folder() + QStringLiteral("/backups")).removeRecursively();
            QVERIFY(QFile::copy(base.path(), diary) && QFile::copy(otherBase, other));
        };
        fresh();
        const qint64 whole = mergeKilledAfter(diary, other, -1);
        const StoredRows after = storedRows(diary);
        QCOMPARE(after.size(), before.size() + Days);

        int none = 0, all = 0, setAside = 0;
        for (int run = 0; run < Runs; ++run) {
            fresh();
            mergeKilledAfter(diary, other, int(whole * (Runs + run) / (2 * Runs - 1)));
            // Opened as the next opening does: a change cut short is rolled back.
            Diary::open(diary);
            const StoredRows found = storedRows(diary);
            QVERIFY2(found == before || found == after, qPrintable(QString::number(found.size())));
            (found == before ? none : all)++;
            if (!QFile::exists(other)) {
                QCOMPARE(found, after);
                QCOMPARE(fileBytes(keptOther), fileBytes(otherBase));
                ++setAside;
                continue;
            }
            QCOMPARE(fileBytes(other), fileBytes(otherBase));
            mergeKilledAfter(diary, other, -1);
            QCOMPARE(storedRows(diary), after);
            QVERIFY(!QFile::exists(other));
        }
        qInfo("merge of %d days took %lld ms; %d kills left none, %d all (%d with the copy set aside)", Days, whole,
              none, all, setAside);
    }
};

QTEST_GUILESS_MAIN(TestAdminMerge)
#include "tst_admin_merge.moc"
