// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/searchrun.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
// Found entries are handed over at most this often, apart from the first,
// which goes at once: the list grows smoothly without an event for each.
constexpr auto BatchEvery = std::chrono::milliseconds(40);

} // namespace

SearchRun::SearchRun(QObject *parent) : QObject(parent) { }

// The stopped searches are waited for as their tasks go.
SearchRun::~SearchRun()
{
    stop();
}

void SearchRun::forgetEnded()
{
    std::erase_if(m_stopped, [](const std::unique_ptr<BackgroundTask> &task) { return !task->isRunning(); });
}

void SearchRun::stop()
{
    if (m_current) {
        m_current->requestStop();
        m_stopped.push_back(std::move(m_current));
    }
    forgetEnded();
    m_running = false;
}

void SearchRun::start(const QString &path, const DataKey *key, const QStringList &words, const QDate &today,
                      std::shared_ptr<const TextMemory> memory)
{
    stop();
    // The key's duplicate goes with the thread: the window may change or
    // wipe its own while a stopped search still ends its last text.
    std::shared_ptr<const DataKey> ownKey;
    if (key)
        ownKey = std::make_shared<const DataKey>(key->duplicate());
    m_running = true;
    m_current = std::make_unique<BackgroundTask>();
    BackgroundTask *task = m_current.get();
    // Sent only by the search running: a stopped one's task says nothing.
    connect(task, &BackgroundTask::finished, this, [this, task] {
        m_running = false;
        if (const std::optional<StoreError> failure = task->failure())
            emit failed(*failure);
        else
            emit finished();
    });
    task->start([=, this](std::stop_token stop) {
        QList<FoundEntry> batch;
        bool first = true;
        bool lunar = false; // the batch is of the lunar day's entries
        Clock::time_point handed = Clock::now();
        const auto handOver = [&] {
            if (!batch.isEmpty())
                task->post([this, lunar, entries = std::exchange(batch, {})] {
                    if (lunar)
                        emit foundOnLunarDay(entries);
                    else
                        emit found(entries);
                });
            handed = Clock::now();
        };
        const EntrySearch::Found collect = [&](const FoundEntry &entry) {
            batch.append(entry);
            if (first || Clock::now() - handed >= BatchEvery)
                handOver();
            first = false;
        };
        try {
            if (words.isEmpty()) {
                EntrySearch::onThisDay(path, ownKey.get(), memory.get(), today, stop, collect);
                handOver();
                lunar = true;
                first = true;
                EntrySearch::onThisLunarDay(path, ownKey.get(), memory.get(), today, stop, collect);
            } else
                EntrySearch::findWords(path, ownKey.get(), memory.get(), TextSearch(words), stop, collect);
        } catch (const StoreError &) {
            handOver(); // what was found before the failure is shown
            throw;
        }
        handOver();
    });
}
