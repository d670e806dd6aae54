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
#include <QFile>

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

} // namespace

class TestAdminMerge : public QObject
{
    Q_OBJECT

private slots:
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
};

QTEST_GUILESS_MAIN(TestAdminMerge)
#include "tst_admin_merge.moc"
