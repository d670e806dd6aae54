// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/backgroundtask.h"
#include "store/datakey.h"
#include "store/entrysearch.h"
#include "store/storeerror.h"
#include "store/textmemory.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

// One search of the diary at a time, on a thread of its own, so that the
// window never waits for it: what it finds comes back in small batches on
// the window's thread while it runs. A new search stops the one running.
// A search stopped is let go at once, whatever text it is in the middle of:
// it works with a duplicate of the key and its own connection, and nothing
// more comes from it; it is waited for only as this object goes.
class SearchRun : public QObject
{
    Q_OBJECT
public:
    explicit SearchRun(QObject *parent = nullptr);
    ~SearchRun() override;

    // The entries holding every one of `words`; with no words, those written
    // on the month and day of `today` in earlier years, then those on its
    // lunar month and day. `key` is read as the
    // search starts (nullptr for a diary in the clear). `memory` answers for
    // the texts it holds, the file for the rest; the search keeps it while
    // it runs.
    void start(const QString &path, const DataKey *key, const QStringList &words, const QDate &today,
               std::shared_ptr<const TextMemory> memory = nullptr);
    // Stops the search running, if any. Nothing more comes from it.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void found(const QList<FoundEntry> &entries);
    // With no words, after this day's: those of this lunar day in earlier
    // lunar years.
    void foundOnLunarDay(const QList<FoundEntry> &entries);
    // The search ran to its end.
    void finished();
    void failed(const StoreError &error);

private:
    // Lets go of the searches stopped earlier that have ended since.
    void forgetEnded();

    std::unique_ptr<BackgroundTask> m_current;
    // Stopped searches still ending their last text: nothing comes from them.
    std::vector<std::unique_ptr<BackgroundTask>> m_stopped;
    bool m_running = false;
};
