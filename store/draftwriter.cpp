// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/draftwriter.h"

#include "store/draftfile.h"
#include "store/storeerror.h"

#include <QThread>

DraftWriter::DraftWriter() : m_thread(QThread::create([this] { run(); }))
{
    m_thread->start(QThread::LowPriority);
}

DraftWriter::~DraftWriter()
{
    {
        QMutexLocker locker(&m_lock);
        m_stop = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
}

void DraftWriter::post(const QString &path, std::optional<QByteArray> bytes)
{
    QMutexLocker locker(&m_lock);
    m_next = Job{path, std::move(bytes)};
    ++m_posted;
    m_wake.wakeAll();
}

void DraftWriter::waitIdle()
{
    QMutexLocker locker(&m_lock);
    while (m_done != m_posted)
        m_idle.wait(&m_lock);
}

void DraftWriter::run()
{
    QMutexLocker locker(&m_lock);
    for (;;) {
        while (!m_next && !m_stop)
            m_wake.wait(&m_lock);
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
        locker.relock();
        if (!m_next)
            m_done = upTo;
        m_idle.wakeAll();
    }
}
