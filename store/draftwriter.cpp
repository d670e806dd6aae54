// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/draftwriter.h"

#include "store/draftfile.h"
#include "store/storeerror.h"

DraftWriter::DraftWriter()
{
    m_task.start([this](std::stop_token stop) { run(stop); }, QThread::LowPriority);
}

// The task, the last member, goes first: it stops the writer and waits for
// it while the lock and the job are still there.
DraftWriter::~DraftWriter() = default;

void DraftWriter::post(const QString &path, std::optional<QByteArray> bytes)
{
    std::lock_guard locker(m_lock);
    m_next = Job{path, std::move(bytes)};
    ++m_posted;
    m_wake.notify_all();
}

void DraftWriter::waitIdle()
{
    std::unique_lock locker(m_lock);
    m_idle.wait(locker, [this] { return m_done == m_posted; });
}

void DraftWriter::run(std::stop_token stop)
{
    std::unique_lock locker(m_lock);
    for (;;) {
        // Returns at a stop too; what was posted before it is still written.
        m_wake.wait(locker, stop, [this] { return m_next.has_value(); });
        if (!m_next)
            return; // stopped, with nothing left to write
        const Job job = std::move(*m_next);
        m_next.reset();
        const quint64 upTo = m_posted;
        locker.unlock();
        try {
            if (job.bytes)
                DraftFile::writeBytes(job.path, *job.bytes);
            else
                DraftFile::remove(job.path);
        } catch (const StoreError &error) {
            qWarning("the draft was not written: %d %s", error.number(), qPrintable(error.description()));
        }
        locker.lock();
        if (!m_next)
            m_done = upTo;
        m_idle.notify_all();
    }
}
