// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"
#include "store/entrysearch.h"
#include "store/guardedblock.h"

#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <vector>

class BackgroundTask;

// The texts of the entries a window can load, opened once and kept in one
// block of guarded memory, so that a search reads them at memory speed
// instead of opening every text again. A thread of its own fills it, newest
// first, after the password; the window's own changes keep it current (the
// record source tells it each one once it is committed). The block is
// unreachable while nobody reads or writes it, and wiped when the memory is
// wiped, filled anew or goes. Searches may read it from any thread while it
// fills: it says how far it reached, and the store is read for the rest.
class TextMemory
{
public:
    TextMemory();
    ~TextMemory();
    TextMemory(const TextMemory &) = delete;
    TextMemory &operator=(const TextMemory &) = delete;

    // Forgets what it held and fills itself from the diary at `path` on a
    // thread of its own, newest first. `key` (nullptr for a diary in the
    // clear) is duplicated for the thread. A failure leaves it as far as it
    // got: searches read the rest from the file.
    void fill(const QString &path, const DataKey *key);
    // Stops the filling and wipes what it held; it holds nothing until the
    // next fill.
    void wipe();
    // Every entry is held: no search needs the file.
    bool isFilled() const;
    // The filling thread still runs (asked on the thread that fills).
    bool isFilling() const;
    // Whether a block of texts is held (and not wiped).
    bool holdsTexts() const;

    // A row written through a record source of this diary, after its commit:
    // its stored date and text (nothing for Null). A row no window loads is
    // let go.
    void keep(qint64 row, const std::optional<QByteArray> &storedDate, const std::optional<QByteArray> &text);
    // A row deleted through a record source of this diary.
    void forget(qint64 row);

    // How far a search in memory reached: every entry, or all those of the
    // days after `after` (nothing held yet when neither).
    struct Reach
    {
        bool everything = false;
        std::optional<QDate> after;
    };
    // The held entries that hold every word of `search`, newest first, as
    // EntrySearch::findWords gives them.
    Reach findWords(const TextSearch &search, std::stop_token stop, const EntrySearch::Found &found) const;
    // The entries of each of `days` (latest first) that the memory holds
    // whole, the last added first, each with its opening line. Returns the
    // days the file must be asked for.
    QList<QDate> entriesOn(const QList<QDate> &days, std::stop_token stop, const EntrySearch::Found &found) const;

    // For the benchmarks: the texts' bytes held, and what holding them takes
    // (the guarded block and the list of entries).
    struct Size
    {
        qsizetype entries = 0;
        qsizetype textBytes = 0;
        qsizetype heldBytes = 0;
    };
    Size size() const;

private:
    struct Slot
    {
        qint64 day = 0; // Julian day
        qint64 row = 0;
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    enum class State { Empty, Filling, Filled };
    class Reading;
    class Writing;

    void fillFrom(const QString &path, const DataKey *key, std::stop_token stop);
    // One reading of the file, from where the last one stopped.
    void fillPass(const QString &path, const DataKey *key, std::stop_token stop);
    void stopFilling();
    // Under Writing: places a text, replacing the slot of its row and day.
    void place(qint64 day, qint64 row, QByteArrayView text);
    void removeRow(qint64 row);
    // Makes room for `more` bytes, moving the live texts into a new block.
    void makeRoom(qsizetype more);
    void moveInto(std::size_t capacity);
    // Whether a slot's day is one a search may take from here.
    bool dayIsHeld(qint64 day) const;
    QByteArrayView textOf(const Slot &slot) const;
    void clear();

    mutable std::shared_mutex m_lock;
    // How many wait for the lock: the one who holds it for long (the
    // filling, a search) lets them in after a turn, and keeps it otherwise,
    // so that the block changes its protection no more than needed.
    mutable std::atomic<int> m_waiting = 0;
    template<template<typename> typename Lock> Lock<std::shared_mutex> waitFor() const
    {
        ++m_waiting;
        Lock<std::shared_mutex> lock(m_lock);
        --m_waiting;
        return lock;
    }
    // Readers share the block's readability: the first opens it, the last
    // closes it.
    mutable std::mutex m_readersLock;
    mutable int m_readers = 0;

    State m_state = State::Empty;
    GuardedBlock m_block;
    qsizetype m_used = 0;
    qsizetype m_live = 0;
    // Newest day first, rows of one day the last added first.
    std::vector<Slot> m_slots;
    // While filling: every day after this one is held whole.
    std::optional<qint64> m_heldAfter;
    // Rows the windows changed since the filling started: what the filling
    // reads of them may be older.
    QSet<qint64> m_touched;
    std::unique_ptr<BackgroundTask> m_filling;
};
