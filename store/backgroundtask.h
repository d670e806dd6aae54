// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/storeerror.h"

#include <QObject>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// One piece of work on a thread of its own, for whatever must not hold up
// the thread that starts it. The work polls its stop token; what it hands
// back with post(), and the news of its end (finished), arrive queued on the
// thread this object lives in, and never once a stop has been asked for.
// What the work throws is kept for the starter. Going away, the object asks
// the work to stop and waits for it: the work may use whatever the object's
// owner lends it for as long as it runs.
class BackgroundTask : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<void(std::stop_token)>;

    explicit BackgroundTask(QObject *parent = nullptr);
    ~BackgroundTask() override;

    // Runs `work` once, unless a stop was asked for before: then nothing runs.
    void start(Work work, QThread::Priority priority = QThread::InheritPriority);
    // Tells the work to stop (its token says so from now on) and drops what
    // it has handed back but not yet delivered. From any thread.
    void requestStop();
    bool stopRequested() const { return m_stop.stop_requested(); }
    // Whether the work is under way.
    bool isRunning() const;
    // Waits for the work to end; at once when it never started.
    void wait();

    // From the work: runs `deliver` on this object's thread, unless a stop
    // has been asked for by the time it gets there.
    void post(std::function<void()> deliver);

    // Once the work has ended: throws again what it threw, if anything.
    void rethrowFailure() const;
    // Once the work has ended: what it threw, as the store's error; any
    // other standard exception as the engine's failure, in its words.
    std::optional<StoreError> failure() const;

signals:
    // The work has ended, returning or throwing; not sent after a stop.
    void finished();

private:
    std::stop_source m_stop;
    std::exception_ptr m_failure; // written by the work's thread before it ends
    std::unique_ptr<QThread> m_thread;
};
