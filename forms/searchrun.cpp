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
}

void SearchRun::stop()
{
    ++m_search;
    if (m_stop)
        m_stop->store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
}

void SearchRun::start(const QString &path, const DataKey *key, const QStringList &words, const QDate &today)
{
    stop();
    const quint64 search = m_search;
    auto stopFlag = std::make_shared<std::atomic_bool>(false);
    m_stop = stopFlag;
    m_running = true;
    // Runs `deliver` on this object's thread, unless this search was stopped since.
    const auto post = [this, search](auto deliver) {
        QMetaObject::invokeMethod(
            this,
            [this, search, deliver = std::move(deliver)] {
                if (search == m_search)
                    deliver();
            },
            Qt::QueuedConnection);
    };
    m_thread = std::thread([=, this] {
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
                EntrySearch::onThisDay(path, key, today, *stopFlag, collect);
            else
                EntrySearch::findWords(path, key, TextSearch(words), *stopFlag, collect);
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
    });
}
