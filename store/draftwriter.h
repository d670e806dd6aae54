// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/backgroundtask.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>

// Writes the draft file (DraftFile) on a thread of its own, so that typing
// never waits for the disk. Only the newest state counts: one posted while
// another waits replaces it. A failed write (a full disk, a folder that
// cannot be written) costs the draft, never the typing: the text is still in
// the window, and the next write tries again.
class DraftWriter
{
public:
    DraftWriter();
    // Writes what was posted last, then stops.
    ~DraftWriter();
    DraftWriter(const DraftWriter &) = delete;
    DraftWriter &operator=(const DraftWriter &) = delete;

    // `bytes` to put at `path`, or (nothing) the file to go.
    void post(const QString &path, std::optional<QByteArray> bytes);
    // Waits until everything posted so far is on the disk (or has failed).
    void waitIdle();

private:
    struct Job
    {
        QString path;
        std::optional<QByteArray> bytes;
    };
    void run(std::stop_token stop);

    std::mutex m_lock;
    // Wakes the writer for a job, or for the stop.
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_next;
    quint64 m_posted = 0;
    quint64 m_done = 0;
    BackgroundTask m_task;
};
