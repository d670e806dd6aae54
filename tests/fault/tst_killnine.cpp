// kill -9 at random moments while entries are written through the record
// source: after every kill the diary opens as the program opens it, SQLite's
// integrity check passes, and every entry the driver printed as stored is in
// the file, exactly. Prints the figures; MOSSVALE_KILL_SEED repeats a run.
#include "diaryfile.h"
#include "killentries.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <csignal>

namespace {

constexpr int Runs = 60;
// Numbers of one run start at run * RunBlock, so no two runs write the same
// entry; a run writes a few dozen at most. Each number is a day from 1900 on.
constexpr int RunBlock = 1000;
// The latest moment of a kill after the driver started, in milliseconds.
constexpr int LatestKillMs = 250;

} // namespace

class TestKillNine : public QObject
{
    Q_OBJECT

private slots:
    void killedAtRandomMomentsLosesNothing()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        TestDiary diary;
        const QString journal = diary.path() + QStringLiteral("-journal");
        const quint32 seed = qEnvironmentVariableIsSet("MOSSVALE_KILL_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("MOSSVALE_KILL_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo() << "seed" << seed;
        QRandomGenerator random(seed);

        QList<int> acknowledged;
        QSet<int> lost;
        int killedMidChange = 0;
        int storedUnacknowledged = 0;
        int integrityFailures = 0;
        QElapsedTimer clock;
        clock.start();
        const auto storedDay = [](int number) {
            return KillEntries::dayOf(number).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        };

        for (int run = 1; run <= Runs; ++run) {
            const int first = run * RunBlock;
            QProcess driver;
            driver.start(QStringLiteral(MOSSVALE_KILL_DRIVER), {diary.path(), QString::number(first)});
            QVERIFY(driver.waitForStarted());
            QThread::msleep(random.bounded(LatestKillMs));
            ::kill(pid_t(driver.processId()), SIGKILL);
            QVERIFY(driver.waitForFinished());
            QCOMPARE(driver.exitStatus(), QProcess::CrashExit);
            const QList<QByteArray> lines = driver.readAllStandardOutput().split('\n');
            // The last piece is whatever followed the last complete line.
            int next = first;
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                acknowledged << lines.at(i).toInt();
                next = acknowledged.last() + 1;
            }
            QVERIFY(next < first + RunBlock);
            if (QFile::exists(journal))
                ++killedMidChange;

            // Opened as the program opens it: a change cut short is rolled back.
            auto db = DiaryFile::open(diary.path());
            if (db->execAndGet("PRAGMA integrity_check").getString() != "ok")
                ++integrityFailures;
            QHash<QString, QString> storedByDay;
            SQLite::Statement rows(*db, "SELECT date, yz FROM yz");
            while (rows.executeStep())
                storedByDay.insert(QString::fromStdString(rows.getColumn(0).getString()),
                                   QString::fromStdString(rows.getColumn(1).getString()));
            // No entry was written twice.
            QCOMPARE(storedByDay.size(), db->execAndGet("SELECT count(*) FROM yz").getInt());
            for (int number : std::as_const(acknowledged)) {
                if (storedByDay.value(storedDay(number)) != KillEntries::textOf(number))
                    lost.insert(number);
            }
            // Killed between Update and the print: stored, and rightly so.
            if (storedByDay.contains(storedDay(next)))
                ++storedUnacknowledged;
        }

        qInfo().noquote() << QStringLiteral(
                                 "kill -9: %1 runs, %2 entries acknowledged, %3 lost, %4 integrity failures, "
                                 "%5 kills left a journal (inside a change or the opening's write probe), %6 entries stored but "
                                 "not yet printed, %7 ms")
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
};

QTEST_MAIN(TestKillNine)
#include "tst_killnine.moc"
