// SPDX-License-Identifier: GPL-3.0-or-later
// Work on a thread of its own: what it hands back arrives on the thread that
// started it, what it throws comes back, nothing arrives once a stop has been
// asked for, and the task going away waits for its work.
#include "store/backgroundtask.h"

#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <stdexcept>

namespace {

// Chooses when the test asks for a stop. Every value but Never makes the work block in waitForStop
// after its first hand-back until that stop comes, so the test, not the scheduler, decides what is
// already queued or delivered when the stop is asked for.
enum class StopAt {
    Never,
    BeforeStart,
    AfterDelivery,        // the first hand-back delivered, the work still busy
    WithHandBackOnItsWay, // the first hand-back queued but not yet delivered
};
// How the work ends after its second hand-back: by returning, by throwing a StoreError, or by
// throwing a std::runtime_error; the test checks failure() and rethrowFailure() against each of
// the three.
enum class Ending { Returns, ThrowsStoreError, ThrowsOther };

// Blocks the calling thread until a stop is requested on the token. The predicate always returns
// false, so a spurious wakeup cannot end the wait. The mutex and condition variable are local, so
// nothing else can notify them, and only the stop request returns.
void waitForStop(std::stop_token stop)
{
    std::mutex lock;
    std::condition_variable_any woken;
    std::unique_lock locker(lock);
    woken.wait(locker, stop, [] { return false; });
}

} // namespace

// Both enums go through QTest::addColumn and QFETCH, which hold the table's cells as QVariant and
// so need the types declared as metatypes.
Q_DECLARE_METATYPE(StopAt)
Q_DECLARE_METATYPE(Ending)

class TestBackgroundTask : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the hand-backs expected on the test thread, whether finished is sent once,
    // and the kept failure's description. For "stopped while working", 1 is delivered by
    // sendPostedEvents before the stop. 2 is posted after the stop and never arrives, and finished
    // stays unsent although the work ran to its end.
    void handsBackUnlessStopped_data()
    {
        QTest::addColumn<StopAt>("stopAt");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QList<int>>("delivered");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("failure"); // empty: none

        const QList<int> both{1, 2};
        QTest::newRow("returns") << StopAt::Never << Ending::Returns << both << true << QString();
        QTest::newRow("throws the store's error")
            << StopAt::Never << Ending::ThrowsStoreError << both << true << QStringLiteral("the disk is full");
        QTest::newRow("throws another exception")
            << StopAt::Never << Ending::ThrowsOther << both << true << QStringLiteral("out of handles");
        QTest::newRow("stopped before its start")
            << StopAt::BeforeStart << Ending::Returns << QList<int>() << false << QString();
        QTest::newRow("stopped while working")
            << StopAt::AfterDelivery << Ending::Returns << QList<int>{1} << false << QString();
        QTest::newRow("stopped while working, then throws")
            << StopAt::AfterDelivery << Ending::ThrowsStoreError << QList<int>{1} << false
            << QStringLiteral("the disk is full");
        QTest::newRow("stopped with a hand-back on its way")
            << StopAt::WithHandBackOnItsWay << Ending::Returns << QList<int>() << false << QString();
    }
    void handsBackUnlessStopped()
    {
        QFETCH(StopAt, stopAt);
        QFETCH(Ending, ending);
        QFETCH(QList<int>, delivered);
        QFETCH(bool, finished);
        QFETCH(QString, failure);

        BackgroundTask task;
        QList<int> arrived;
        int finishedSent = 0;
        connect(&task, &BackgroundTask::finished, this, [&] { ++finishedSent; });
        // Each hand-back is posted through the task. The posted function checks that it runs on
        // the thread owning the test object and only then appends, so arrived holds just what was
        // delivered.
        const auto handBack = [&](int value) {
            task.post([&, value] {
                QCOMPARE(QThread::currentThread(), thread());
                arrived << value;
            });
        };
        // Released once 1 has been posted, so the test thread delivers and stops only after it is
        // queued.
        std::binary_semaphore firstHandedBack(0);
        // Written on the work's thread and read on the test's, hence atomic.
        std::atomic_bool ran = false;
        std::atomic_bool ended = false;
        // A stop asked for before start: the row expects the work never to run, nothing to arrive
        // and no failure kept.
        if (stopAt == StopAt::BeforeStart)
            task.requestStop();
        task.start([&](std::stop_token stop) {
            ran = true;
            handBack(1);
            firstHandedBack.release();
            if (stopAt != StopAt::Never)
                waitForStop(stop);
            handBack(2);
            ended = true;
            if (ending == Ending::ThrowsStoreError)
                throw StoreError(StoreError::BackupFailed, QStringLiteral("the disk is full"));
            if (ending == Ending::ThrowsOther)
                throw std::runtime_error("out of handles");
        });
        if (stopAt != StopAt::BeforeStart) {
            firstHandedBack.acquire();
            // For WithHandBackOnItsWay, 1 is left queued, so it is still pending when the stop
            // comes, and the row expects it dropped.
            if (stopAt != StopAt::WithHandBackOnItsWay)
                QCoreApplication::sendPostedEvents(&task);
            if (stopAt != StopAt::Never)
                task.requestStop();
        }
        task.wait();
        // Once started, the work always reaches its end, stopped or not, because waitForStop
        // returns on the stop; so ended equals ran.
        QCOMPARE(ended.load(), ran.load());
        QCOMPARE(ran.load(), stopAt != StopAt::BeforeStart);
        QVERIFY(!task.isRunning());
        // Delivers whatever is still queued after the work is done; a hand-back posted once the
        // stop was asked for must not show up in arrived.
        QCoreApplication::sendPostedEvents(&task);
        QCOMPARE(arrived, delivered);
        QCOMPARE(finishedSent, finished ? 1 : 0);

        // What the work threw is kept, stopped or not: as thrown, and as the
        // store's error.
        const std::optional<StoreError> kept = task.failure();
        QCOMPARE(kept ? kept->description() : QString(), failure);
        if (kept)
            QCOMPARE(kept->code(), ending == Ending::ThrowsOther ? StoreError::FromEngine : StoreError::BackupFailed);
        // rethrowFailure throws an exception of the type the work threw. After a return it must
        // throw nothing, since an escaping exception would fail the test.
        switch (ending) {
        case Ending::Returns:
            task.rethrowFailure();
            break;
        case Ending::ThrowsStoreError:
            QVERIFY_THROWS_EXCEPTION(StoreError, task.rethrowFailure());
            break;
        case Ending::ThrowsOther:
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, task.rethrowFailure());
            break;
        }
    }

    // The work may use what its task's owner lends it until its very end.
    void goingAwayStopsTheWorkAndWaits()
    {
        std::binary_semaphore started(0);
        std::atomic_bool ended = false;
        {
            BackgroundTask task;
            task.start([&](std::stop_token stop) {
                started.release();
                // Blocks until the task's destructor, run as the inner scope closes, asks for the
                // stop.
                waitForStop(stop);
                QThread::msleep(50); // winding up takes a moment
                ended = true;
            });
            // The work must be under way before the task goes, or the check below would not test
            // the wait.
            started.acquire();
        }
        // True only if the destructor waited out the 50 ms that follow its stop request.
        QVERIFY(ended);
    }
};

// A QCoreApplication without widgets is enough here. The queued hand-backs and sendPostedEvents
// need an application object on the test thread.
QTEST_GUILESS_MAIN(TestBackgroundTask)
#include "tst_backgroundtask.moc"
