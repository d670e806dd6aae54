// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/searchrun.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
// Found entries are handed over at most this often, apart from the first,
// which goes at once: the list grows smoothly without an event for each.
constexpr auto BatchEvery = std::chrono::milliseconds(40);

} // namespace

SearchRun::SearchRun(QObject *parent) : QObject(parent) {}

SearchRun::~SearchRun()
{
    stop();
    for (Run &run : m_stopped)
        run.thread.join();
}

void SearchRun::joinEnded()
{
    std::erase_if(m_stopped, [](Run &run) {
        if (!run.done->load())
            return false;
        run.thread.join();
        return true;
    });
}

void SearchRun::stop()
{
    ++m_search;
    if (m_current) {
        m_current->stop->store(true);
        m_stopped.push_back(std::move(*m_current));
        m_current.reset();
    }
    joinEnded();
    m_running = false;
}

void SearchRun::start(const QString &path, const DataKey *key, const QStringList &words, const QDate &today)
{
    stop();
    const quint64 search = m_search;
    auto stopFlag = std::make_shared<std::atomic_bool>(false);
    auto doneFlag = std::make_shared<std::atomic_bool>(false);
    // The key's duplicate goes with the thread: the window may change or
    // wipe its own while a stopped search still ends its last text.
    std::shared_ptr<const DataKey> ownKey;
    if (key)
        ownKey = std::make_shared<const DataKey>(key->duplicate());
    m_running = true;
    // Runs `deliver` on this object's thread, unless this search was stopped
    // since. The object outlives every thread: its end waits for them.
    const auto post = [this, search](auto deliver) {
        QMetaObject::invokeMethod(
            this,
            [this, search, deliver = std::move(deliver)] {
                if (search == m_search)
                    deliver();
            },
            Qt::QueuedConnection);
    };
    std::thread thread([=, this] {
        QList<FoundEntry> batch;
        bool first = true;
        Clock::time_point handed = Clock::now();
        const auto handOver = [&] {
            if (!batch.isEmpty())
                post([this, entries = std::exchange(batch, {})] { emit found(entries); });
            handed = Clock::now();
        };
        const EntrySearch::Found collect = [&](const FoundEntry &entry) {
            batch.append(entry);
            if (first || Clock::now() - handed >= BatchEvery)
                handOver();
            first = false;
        };
        try {
            if (words.isEmpty())
                EntrySearch::onThisDay(path, ownKey.get(), today, *stopFlag, collect);
            else
                EntrySearch::findWords(path, ownKey.get(), TextSearch(words), *stopFlag, collect);
            handOver();
            post([this] {
                m_running = false;
                emit finished();
            });
        } catch (const StoreError &error) {
            handOver();
            post([this, error] {
                m_running = false;
                emit failed(error);
            });
        } catch (const std::exception &error) {
            const StoreError failure(StoreError::FromEngine, QString::fromLocal8Bit(error.what()));
            post([this, failure] {
                m_running = false;
                emit failed(failure);
            });
        }
        doneFlag->store(true);
    });
    m_current = Run{std::move(thread), stopFlag, doneFlag};
}
