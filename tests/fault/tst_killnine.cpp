// SPDX-License-Identifier: GPL-3.0-or-later
// kill -9 at random moments while the diary changes through the record
// source: after every kill the diary opens as the program opens it, SQLite's
// integrity check passes, and every change the driver printed as done is in
// the file, exactly. Entries are written, and the password of a sealed diary
// is changed (every text sealed anew): the diary then opens with exactly one
// of the two passwords and every entry reads. Neither the file nor a journal
// a kill leaves holds a text in the clear. A diary kept in the clear is
// sealed, by the password window and by mossvale-admin encrypt: a kill then
// leaves the diary as it was or sealed, and any copy it leaves beside it is
// gone after the next opening, overwritten. Prints the figures;
// MOSSVALE_KILL_SEED repeats a run.
#include "store/datacontrol.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryfile.h"
#include "store/diaryformat.h"
#include "store/password.h"
#include "tests/fault/killentries.h"
#include "tests/fault/killseed.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>
#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <csignal>

namespace {

constexpr int Runs = 60;
constexpr int PasswordRuns = 25;
constexpr int SealingRuns = 12;
// Numbers of one run start at run * RunBlock, so no two runs write the same
// entry; a run writes a few dozen at most. Each number is a day from 1900 on.
constexpr int RunBlock = 1000;
// The latest moment of a kill after the driver opened the diary, in ms.
constexpr int LatestKillMs = 250;
// A password change derives the new envelope's key first (Argon2id), then
// seals every text anew in one transaction. The test times one whole change
// from "ready" and spreads the kills over a quarter more than that, so that
// they land before, inside and after it however fast the machine is.
int latestPasswordKillMs(qint64 changeMs)
{
    return int(changeMs + changeMs / 4) + 1;
}

// The one timing is a guess on a busy machine: when a round of kills has
// landed only before the change (nothing changed), the kills may come later;
// only after it, earlier. At most two rounds more.
int adjustedKillMs(int latestMs, int done, int cutShort)
{
    if (done == 0)
        return latestMs * 2;
    if (cutShort == 0)
        return std::max(1, latestMs / 2);
    return latestMs;
}
constexpr int ExtraRounds = 2;

// Starts the driver with `input` on its standard input, waits until it has
// opened the diary, lets it work for up to `latestMs` and kills it. Returns
// the lines it printed after "ready".
QList<QByteArray> runAndKill(const QStringList &arguments, const QByteArray &input, QRandomGenerator &random,
                             int latestMs)
{
    QProcess driver;
    driver.start(QStringLiteral(MOSSVALE_KILL_DRIVER), arguments);
    if (!driver.waitForStarted())
        return {};
    driver.write(input);
    driver.closeWriteChannel();
    QByteArray out;
    while (!out.contains("ready\n") && driver.waitForReadyRead(10000))
        out += driver.readAllStandardOutput();
    QThread::msleep(random.bounded(latestMs));
    ::kill(pid_t(driver.processId()), SIGKILL);
    driver.waitForFinished();
    out += driver.readAllStandardOutput();
    QList<QByteArray> lines = out.split('\n');
    lines.removeLast(); // whatever followed the last complete line
    lines.removeOne("ready");
    return lines;
}

// Every text of the diary by stored date, opened with `key`.
QHash<QString, QString> textsByDay(Diary &db, const DataKey *key)
{
    QHash<QString, QString> texts;
    DiaryEntries::forEach(
        db, [&](const DiaryEntry &entry) { texts.insert(QString::fromUtf8(entry.storedDate), entry.decodedText()); },
        key);
    return texts;
}

QString storedDay(int number)
{
    return EntryDate(KillEntries::dayOf(number)).stored();
}

// What a text of `numbers` would show of itself in the clear: its first line,
// and the phrase every text of more than a line repeats.
QStringList cleartextNeedles(const QList<int> &numbers)
{
    QStringList needles{QStringLiteral(" line\n日记 ")};
    for (int number : numbers) {
        const QString firstLine = KillEntries::textOf(number).left(8);
        if (firstLine.size() >= 6) // shorter ones could turn up in any ciphertext
            needles << firstLine;
    }
    return needles;
}

// Every file in `folder`, by name.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestKillNine : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileWritingLosesNothing()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        TestDiary diary;
        const QString journal = diary.path() + QStringLiteral("-journal");
        QRandomGenerator random(seedOfRun());

        QList<int> acknowledged;
        QSet<int> lost;
        int killedMidChange = 0;
        int storedUnacknowledged = 0;
        int integrityFailures = 0;
        QElapsedTimer clock;
        clock.start();

        for (int run = 1; run <= Runs; ++run) {
            const int first = run * RunBlock;
            const QList<QByteArray> lines
                = runAndKill({diary.path(), QStringLiteral("entries"), QString::number(first)},
                             TestDiary::Password.toUtf8() + '\n', random, LatestKillMs);
            int next = first;
            for (const QByteArray &line : lines) {
                acknowledged << line.toInt();
                next = acknowledged.last() + 1;
            }
            QVERIFY(next < first + RunBlock);
            if (QFile::exists(journal))
                ++killedMidChange;
            // Before the opening rolls a cut-short change back.
            const QString clear = clearTextInDiaryFiles(diary.path(), cleartextNeedles({first, next}));
            QVERIFY2(clear.isEmpty(), qPrintable(clear));

            // Opened as the program opens it: a change cut short is rolled back.
            Diary db = Diary::open(diary.path());
            if (!db.integrityProblems().isEmpty())
                ++integrityFailures;
            const QHash<QString, QString> stored = textsByDay(db, diary.key());
            // No entry was written twice.
            QCOMPARE(stored.size(), DiaryEntries::count(db));
            for (int number : std::as_const(acknowledged)) {
                if (stored.value(storedDay(number)) != KillEntries::textOf(number))
                    lost.insert(number);
            }
            // Killed between Update and the print: stored, and rightly so.
            if (stored.contains(storedDay(next)))
                ++storedUnacknowledged;
        }

        qInfo().noquote() << QStringLiteral(
                                 "kill -9 while writing: %1 runs, %2 entries acknowledged, %3 lost, %4 integrity "
                                 "failures, %5 kills left a journal (inside a change or the opening's write probe), "
                                 "%6 entries stored but not yet printed, %7 ms")
                                 .arg(Runs)
                                 .arg(acknowledged.size())
                                 .arg(lost.size())
                                 .arg(integrityFailures)
                                 .arg(killedMidChange)
                                 .arg(storedUnacknowledged)
                                 .arg(clock.elapsed());
        QCOMPARE(integrityFailures, 0);
        QCOMPARE(lost.size(), 0);
        QVERIFY2(acknowledged.size() >= Runs, "too few entries written to prove anything");
    }

    // The record source's change, and the main window's: its handler checks
    // the old password and seals every text anew off the window's thread,
    // while the window goes on drawing.
    void killedWhileChangingThePasswordKeepsOnePassword_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("record source") << QStringLiteral("password");
        QTest::newRow("main window") << QStringLiteral("window-password");
    }
    void killedWhileChangingThePasswordKeepsOnePassword()
    {
        QFETCH(QString, way);
        TestDiary diary;
        // Enough entries that sealing them all anew takes a while.
        QHash<QString, QString> expected;
        for (int number = 0; number < 400; ++number) {
            diary.addEntry(KillEntries::dayOf(number), KillEntries::textOf(number));
            expected.insert(storedDay(number), KillEntries::textOf(number));
        }
        QRandomGenerator random(seedOfRun());
        const QString passwords[2] = {TestDiary::Password, QStringLiteral("新的 密码")};
        // One whole change, timed from "ready": the kills must land before
        // and inside the transaction that seals every text anew.
        qint64 changeMs = 0;
        {
            QProcess driver;
            driver.start(QStringLiteral(MOSSVALE_KILL_DRIVER), {diary.path(), way});
            driver.write((passwords[0] + u'\n' + passwords[1] + u'\n').toUtf8());
            driver.closeWriteChannel();
            QByteArray out;
            while (!out.contains("ready\n") && driver.waitForReadyRead(10000))
                out += driver.readAllStandardOutput();
            QElapsedTimer changeClock;
            changeClock.start();
            QVERIFY(driver.waitForFinished(30000));
            changeMs = changeClock.elapsed();
            QVERIFY(driver.readAllStandardOutput().contains("changed"));
        }
        int latestKillMs = latestPasswordKillMs(changeMs);
        int current = 1;
        int changed = 0;
        int interrupted = 0;
        int journalsLeft = 0;

        for (int run = 0; run < PasswordRuns * (1 + ExtraRounds); ++run) {
            if (run > 0 && run % PasswordRuns == 0) {
                if (changed > 0 && interrupted > 0 && journalsLeft > 0)
                    break;
                latestKillMs = adjustedKillMs(latestKillMs, changed, interrupted);
            }
            const int next = 1 - current;
            const QList<QByteArray> lines
                = runAndKill({diary.path(), way}, (passwords[current] + u'\n' + passwords[next] + u'\n').toUtf8(),
                             random, latestKillMs);
            const bool printedChanged = lines.contains("changed");
            if (QFile::exists(diary.path() + QStringLiteral("-journal")))
                ++journalsLeft;
            const QString clear = clearTextInDiaryFiles(diary.path(), cleartextNeedles({0, 1, 399}));
            QVERIFY2(clear.isEmpty(), qPrintable(clear));

            Diary db = Diary::open(diary.path());
            QCOMPARE(db.integrityProblems(), QStringList());
            const QVariant stored = db.passwordRow()->stored;
            Password::Check withOld = Password::check(stored, passwords[current]);
            Password::Check withNew = Password::check(stored, passwords[next]);
            QVERIFY2(withOld.matched != withNew.matched, "exactly one of the two passwords opens the diary");
            if (printedChanged)
                QVERIFY(withNew.matched);
            Password::Check &opening = withNew.matched ? withNew : withOld;
            QCOMPARE(textsByDay(db, &*opening.key), expected);
            if (withNew.matched) {
                ++changed;
                current = next;
            } else {
                ++interrupted;
            }
        }
        qInfo().noquote() << QStringLiteral("kill -9 while changing the password through the %8 (%4 entries, a "
                                            "change takes %5 ms from \"ready\", kills up to %6 ms): %1 runs, %2 "
                                            "changes done, %3 cut short and rolled back, %7 of them inside the "
                                            "re-sealing transaction (a journal was left)")
                                 .arg(changed + interrupted)
                                 .arg(changed)
                                 .arg(interrupted)
                                 .arg(expected.size())
                                 .arg(changeMs)
                                 .arg(latestKillMs)
                                 .arg(journalsLeft)
                                 .arg(QString::fromLatin1(QTest::currentDataTag()));
        // Only the re-sealing writes after "ready": a journal left by a kill
        // proves that the kills reached inside it, not only around it.
        QVERIFY2(journalsLeft > 0, "no kill landed inside the re-sealing transaction");
        QVERIFY2(changed > 0 && interrupted > 0, "the kills landed only before or only after the change");
    }

    // The two ways a diary kept in the clear is sealed: a copy is sealed
    // beside it, then takes its place.
    void killedWhileSealingLeavesNoPlainCopy_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments"); // %1: the diary
        QTest::newRow("the password window")
            << QStringLiteral(MOSSVALE_KILL_DRIVER) << QStringList{QStringLiteral("%1"), QStringLiteral("encrypt")};
        QTest::newRow("mossvale-admin encrypt")
            << QStringLiteral(MOSSVALE_ADMIN)
            << QStringList{QStringLiteral("encrypt"), QStringLiteral("--db"), QStringLiteral("%1")};
    }
    void killedWhileSealingLeavesNoPlainCopy()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const TestDiary original(TestDiary::Kind::Plain);
        QHash<QString, QString> expected;
        for (int number = 0; number < 1000; ++number) {
            original.addEntry(KillEntries::dayOf(number), KillEntries::textOf(number));
            expected.insert(storedDay(number), KillEntries::textOf(number));
        }
        const QStringList needles = cleartextNeedles({0, 1, 500, 999});
        QTemporaryDir work;
        const QString folder = work.path();
        const QString path = folder + QStringLiteral("/data.sql");
        const auto freshCopy = [&] {
            for (const QString &name : namesIn(folder))
                QFile::remove(folder + u'/' + name);
            return QFile::copy(original.path(), path);
        };
        QStringList argumentsFor;
        for (const QString &argument : arguments)
            argumentsFor << (argument == QLatin1String("%1") ? path : argument);
        const QByteArray input = TestDiary::Password.toUtf8() + '\n';

        // One whole sealing, timed from the start: the kills land before,
        // inside and after it.
        QVERIFY(freshCopy());
        QElapsedTimer sealingClock;
        sealingClock.start();
        {
            QProcess whole;
            whole.start(program, argumentsFor);
            whole.write(input);
            whole.closeWriteChannel();
            QVERIFY(whole.waitForFinished(60000));
            QCOMPARE(whole.exitCode(), 0);
        }
        const qint64 sealingMs = sealingClock.elapsed();
        int latestKillMs = latestPasswordKillMs(sealingMs);
        QRandomGenerator random(seedOfRun());
        int sealed = 0, leftAsItWas = 0, leftovers = 0;
        for (int run = 0; run < SealingRuns * (1 + ExtraRounds); ++run) {
            if (run > 0 && run % SealingRuns == 0) {
                if (sealed > 0 && leftAsItWas > 0)
                    break;
                latestKillMs = adjustedKillMs(latestKillMs, sealed, leftAsItWas);
            }
            QVERIFY(freshCopy());
            QProcess sealer;
            sealer.start(program, argumentsFor);
            QVERIFY(sealer.waitForStarted());
            sealer.write(input);
            sealer.waitForBytesWritten();
            sealer.closeWriteChannel();
            QThread::msleep(random.bounded(latestKillMs));
            ::kill(pid_t(sealer.processId()), SIGKILL);
            sealer.waitForFinished();

            // After the kill: the diary (with the journal of a change the
            // opening made, rolled back at the next), and at most the copy
            // being sealed.
            QStringList names = namesIn(folder);
            if (names.removeAll(QStringLiteral(".data.sql.sealing")) > 0)
                ++leftovers;
            names.removeAll(QStringLiteral("data.sql-journal"));
            QVERIFY2(names == QStringList{QStringLiteral("data.sql")}, qPrintable(names.join(u' ')));

            // The next opening removes the copy; the diary is whole, as it
            // was or sealed, and nothing else in the folder reads in the clear.
            DataControl next;
            next.setDatabaseName(path);
            next.setRecordSource(DiaryFormat::passwordQuery());
            QVERIFY(!next.openAtLoad());
            QCOMPARE(namesIn(folder), QStringList{QStringLiteral("data.sql")});
            Password::Check check = next.Recordset().checkPassword(TestDiary::Password);
            QVERIFY(check.matched);
            Diary db = Diary::open(path);
            QCOMPARE(db.integrityProblems(), QStringList());
            QCOMPARE(textsByDay(db, check.key ? &*check.key : nullptr), expected);
            if (check.key) {
                ++sealed;
                const QString clear = clearTextInDiaryFiles(path, needles);
                QVERIFY2(clear.isEmpty(), qPrintable(clear));
            } else {
                ++leftAsItWas;
            }
        }
        qInfo().noquote() << QStringLiteral("kill -9 while sealing a diary kept in the clear (%1 entries, a whole "
                                            "sealing takes %2 ms, kills up to %3 ms): %4 runs, %5 sealed, %6 left "
                                            "as they were, %7 left a copy beside the diary, removed at the next "
                                            "opening")
                                 .arg(expected.size())
                                 .arg(sealingMs)
                                 .arg(latestKillMs)
                                 .arg(sealed + leftAsItWas)
                                 .arg(sealed)
                                 .arg(leftAsItWas)
                                 .arg(leftovers);
        QVERIFY2(sealed > 0 && leftAsItWas > 0, "the kills landed only before or only after the sealing");
    }
};

QTEST_MAIN(TestKillNine)
#include "tst_killnine.moc"
