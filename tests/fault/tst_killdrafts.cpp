// SPDX-License-Identifier: GPL-3.0-or-later
// kill -9 at random moments while drafts are written: after every kill the
// draft file opens and holds the last draft the writer reported or the one
// after it, whole, never a mix or a part; the diary itself is not touched.
// MOSSVALE_KILL_SEED repeats a run.
#include "store/diary.h"
#include "store/draftfile.h"
#include "tests/fault/killentries.h"
#include "tests/fault/killseed.h"
#include "tests/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace {

constexpr int Runs = 25;

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs the driver from draft `first` on and kills it `killAfterMs` after it
// opened the diary, or (when negative) once it has written a draft. Returns
// the last number it printed, or -1.
int runDriver(const QString &diaryPath, int first, int killAfterMs)
{
    QProcess driver;
    driver.start(QStringLiteral(MOSSVALE_DRAFT_DRIVER), {diaryPath, QString::number(first)});
    driver.write(TestDiary::Password.toUtf8() + '\n');
    QByteArray out;
    const QByteArray until = killAfterMs < 0 ? "ready\n" + QByteArray::number(first) + '\n' : "ready\n";
    while (!out.contains(until) && driver.waitForReadyRead(30000))
        out += driver.readAllStandardOutput();
    QThread::msleep(std::max(killAfterMs, 0));
    if (driver.processId() > 0) // 0 would be this whole process group
        ::kill(pid_t(driver.processId()), SIGKILL);
    driver.waitForFinished(10000);
    out += driver.readAllStandardOutput();
    const QList<QByteArray> lines = out.trimmed().split('\n');
    bool number = false;
    const int last = lines.last().toInt(&number);
    return number ? last : -1;
}

} // namespace

class TestKillDrafts : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileWritingDraftsLeavesOldOrNew_data()
    {
        QTest::addColumn<TestDiary::Kind>("kind");
        QTest::newRow("sealed") << TestDiary::Kind::Sealed;
        QTest::newRow("plain") << TestDiary::Kind::Plain;
    }
    void killedWhileWritingDraftsLeavesOldOrNew()
    {
        QFETCH(TestDiary::Kind, kind);
        TestDiary diary(kind);
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("这一天的日记"));
        const QByteArray diaryBefore = digestOf(diary.path());
        const QString draft = DraftFile::pathFor(diary.path());
        // Copies cut short lie hidden beside the draft, in the state folder.
        const QDir draftFolder = QFileInfo(draft).absoluteDir();
        const QString partPattern = u'.' + QFileInfo(draft).fileName() + QStringLiteral(".part-*");
        std::optional<DataKey> key = diary.openKey();

        QRandomGenerator random(seedOfRun());
        int last = runDriver(diary.path(), 0, -1);
        QVERIFY(last >= 0);
        int kept = 0, newer = 0, cutShort = 0;
        for (int run = 0; run < Runs; ++run) {
            const int printed = runDriver(diary.path(), last + 1, random.bounded(60));
            const auto drafts
                = DraftFile::read(draft, key ? &*key : nullptr, Diary::inspect(diary.path()).draftBinding());
            QVERIFY(drafts);
            QCOMPARE(drafts->size(), 1);
            const DraftFile::Draft &found = drafts->first();
            const int number = int(KillEntries::dayOf(0).daysTo(found.day));
            // Written and reported, or written and killed before it was said.
            const int reported = printed >= 0 ? printed : last;
            QVERIFY2(number == reported || number == reported + 1,
                     qPrintable(QStringLiteral("draft %1 after %2").arg(number).arg(reported)));
            QCOMPARE(found.text, KillEntries::textOf(number));
            QCOMPARE(modeOf(draft), 0600);
            (number == reported ? kept : newer) += 1;
            last = number;
            // A copy cut short lies under its hidden temporary name only.
            cutShort += int(!draftFolder.entryList({partPattern}, QDir::Files | QDir::Hidden).isEmpty());
        }
        // The next whole write takes every copy cut short before it away (the
        // kill after it may cut one short of its own).
        const auto partsNow = [&] { return draftFolder.entryList({partPattern}, QDir::Files | QDir::Hidden); };
        QFile planted(draftFolder.filePath(u'.' + QFileInfo(draft).fileName() + QStringLiteral(".part-cutshort")));
        QVERIFY(planted.open(QIODevice::WriteOnly) && planted.write("cut sh") == 6);
        planted.close();
        const QStringList before = partsNow();
        QVERIFY(runDriver(diary.path(), last + 1, -1) >= 0);
        for (const QString &part : partsNow())
            QVERIFY2(!before.contains(part), qPrintable(part));
        QCOMPARE(digestOf(diary.path()), diaryBefore);
        QCOMPARE(QDir(diary.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.sql")});
        qInfo().noquote() << QStringLiteral("kill -9 while writing drafts: %1 kills, %2 drafts written; the draft "
                                            "reported last left by %3 kills, a newer whole one by %4; a copy cut "
                                            "short lay beside it after %5 kills")
                                 .arg(Runs)
                                 .arg(last + 1)
                                 .arg(kept)
                                 .arg(newer)
                                 .arg(cutShort);
    }
};

QTEST_MAIN(TestKillDrafts)
#include "tst_killdrafts.moc"
