// SPDX-License-Identifier: GPL-3.0-or-later
// kill -9 at random moments while a backup of a large diary is made: after
// every kill, whatever carries a backup's name (what pruning and verify count)
// is a whole, sound copy; a copy cut short lies under its hidden temporary
// name only, and a later backup is still made and pruned as usual. Prints the
// figures; MOSSVALE_KILL_SEED repeats a run.
#include "store/diary.h"
#include "store/diarybackup.h"
#include "store/diaryentries.h"
#include "store/diaryfile.h"
#include "store/diaryformat.h"
#include "tests/fault/killseed.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <SQLiteCpp/Database.h>

#include <csignal>

namespace {

constexpr int Runs = 20;

// Runs the driver; kills it `killAfterMs` after it opened the diary, or lets
// it finish when that is negative. Returns its last line.
QByteArray runDriver(const QStringList &arguments, int killAfterMs)
{
    QProcess driver;
    driver.start(QStringLiteral(MOSSVALE_BACKUP_DRIVER), arguments);
    QByteArray out;
    while (!out.contains("ready\n") && driver.waitForReadyRead(10000))
        out += driver.readAllStandardOutput();
    if (killAfterMs >= 0) {
        QThread::msleep(killAfterMs);
        ::kill(pid_t(driver.processId()), SIGKILL);
    }
    driver.waitForFinished(60000);
    out += driver.readAllStandardOutput();
    return out.trimmed().split('\n').last();
}

} // namespace

class TestKillBackup : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileBackingUpLeavesNoFalseBackup()
    {
        TestDiary diary;
        diary.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 15000) "
                                  "INSERT INTO %1 (%2, %3) SELECT hex(randomblob(2000)), '1900-01-01 00:00:00' FROM n")
                       .arg(QLatin1String(DiaryFormat::EntryTable), QLatin1String(DiaryFormat::TextField),
                            QLatin1String(DiaryFormat::DateField)));
        Diary db = Diary::open(diary.path());
        const qint64 entries = DiaryEntries::count(db);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("backups"));
        const QStringList arguments = {diary.path(), folder};

        // One whole backup first: how long one takes.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runDriver(arguments, -1).endsWith(".sql"));
        const int wholeMs = int(clock.elapsed());

        QRandomGenerator random(seedOfRun());
        int finished = 0;
        // A backup is read through once, when it first carries its name; after
        // each later kill it must still be the very file that was read then.
        QHash<QString, QPair<qint64, QDateTime>> checked;
        for (int run = 0; run < Runs; ++run) {
            if (runDriver(arguments, random.bounded(wholeMs)).endsWith(".sql"))
                ++finished;
            for (const DiaryBackup::Backup &backup : DiaryBackup::backupsOf(db, diary.path(), folder)) {
                const QFileInfo file(backup.path);
                const QPair<qint64, QDateTime> seen{file.size(), file.lastModified()};
                if (const auto was = checked.constFind(backup.path); was != checked.cend()) {
                    QCOMPARE(seen, *was);
                    continue;
                }
                Diary copy = Diary::inspect(backup.path);
                QCOMPARE(copy.integrityProblems(), QStringList());
                QCOMPARE(DiaryEntries::count(copy), entries);
                checked.insert(backup.path, seen);
            }
        }
        const int named = int(DiaryBackup::backupsOf(db, diary.path(), folder).size());
        const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // Every other file is a copy cut short, under its temporary name.
        for (const QString &name : all)
            QVERIFY2(name.endsWith(QLatin1String(".sql"))
                         || (name.startsWith(u'.') && name.contains(QLatin1String(".part-"))),
                     qPrintable(name));
        // A driver killed between putting its copy in place and saying so
        // leaves one more whole backup than it reported.
        QVERIFY2(named >= 1 + finished && named <= 1 + Runs, qPrintable(QString::number(named)));
        qInfo().noquote() << QStringLiteral("kill -9 while backing up: %1 runs, a whole backup in %2 ms, %3 finished "
                                            "before the kill, %4 copies cut short left under a temporary name")
                                 .arg(Runs)
                                 .arg(wholeMs)
                                 .arg(finished)
                                 .arg(all.size() - named);
    }
};

QTEST_MAIN(TestKillBackup)
#include "tst_killbackup.moc"
