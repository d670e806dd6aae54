// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"
#include "store/entrysearch.h"
#include "store/storeerror.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

// One search of the diary at a time, on a thread of its own, so that the
// window never waits for it: what it finds comes back in small batches on
// the window's thread while it runs. A new search stops the one running.
class SearchRun : public QObject
{
    Q_OBJECT
public:
    explicit SearchRun(QObject *parent = nullptr);
    ~SearchRun() override;

    // The entries holding every one of `words`; with no words, those written
    // on the month and day of `today` in earlier years. `key` is borrowed
    // until the search ends or is stopped (nullptr for a diary in the clear).
    void start(const QString &path, const DataKey *key, const QStringList &words, const QDate &today);
    // Stops the search running, if any, and waits until it has let go of the
    // diary and the key. Nothing more comes from it.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void found(const QList<FoundEntry> &entries);
    // The search ran to its end.
    void finished();
    void failed(const StoreError &error);

private:
    std::thread m_thread;
    std::shared_ptr<std::atomic_bool> m_stop;
    // Each search's number: batches of a search stopped since are dropped.
    quint64 m_search = 0;
    bool m_running = false;
};
