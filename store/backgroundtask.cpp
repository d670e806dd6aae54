// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/backgroundtask.h"

BackgroundTask::BackgroundTask(QObject *parent) : QObject(parent) { }

BackgroundTask::~BackgroundTask()
{
    // The stop comes first, so work that polls its token ends soon and wait() does not block for
    // the whole run; anything it posts after this is dropped when it arrives.
    requestStop();
    wait();
}

void BackgroundTask::start(Work work, QThread::Priority priority)
{
    Q_ASSERT(!m_thread);
    // A stop asked for before start means no thread is made, so isRunning() stays false and wait()
    // returns at once.
    if (stopRequested())
        return;
    m_thread.reset(QThread::create([this, work = std::move(work)] {
        try {
            work(m_stop.get_token());
        } catch (...) {
            // Kept for rethrowFailure() and failure(); the finished post below still follows, so
            // the starter hears of the end whether the work returned or threw.
            m_failure = std::current_exception();
        }
        post([this] { emit finished(); });
    }));
    m_thread->start(priority);
}

void BackgroundTask::requestStop()
{
    m_stop.request_stop();
}

bool BackgroundTask::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

void BackgroundTask::wait()
{
    if (m_thread)
        m_thread->wait();
}

void BackgroundTask::post(std::function<void()> deliver)
{
    // Checked on arrival: a stop asked for after the work handed this over,
    // but before it was delivered, still drops it.
    QMetaObject::invokeMethod(
        this,
        [this, deliver = std::move(deliver)] {
            if (!stopRequested())
                deliver();
        },
        Qt::QueuedConnection);
}

void BackgroundTask::rethrowFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

std::optional<StoreError> BackgroundTask::failure() const
{
    try {
        rethrowFailure();
    } catch (const StoreError &error) {
        return error;
    } catch (const std::exception &error) {
        // Any other standard exception becomes the engine's failure, its what() text read as local
        // 8-bit; a thrown object of a non-standard type is not caught here and passes out of
        // failure().
        return StoreError(StoreError::FromEngine, QString::fromLocal8Bit(error.what()));
    }
    return std::nullopt;
}
