// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/textmemory.h"

#include "store/backgroundtask.h"
#include "store/charactersignature.h"
#include "store/entrydate.h"
#include "store/storeerror.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// The filling and a search hold the block this long at a time, then let the
// other side in: each change of the block's protection walks all its pages
// (a millisecond or so for 100 MB), so it is made a few dozen times for a
// diary of many years, not per entry, and nobody waits longer than this.
constexpr auto TurnLength = std::chrono::milliseconds(25);
// How often the clock and the stop token are looked at, in entries.
constexpr int LookEvery = 256;
// Room kept beyond the texts, so that a few saves need no new block.
constexpr std::size_t Slack = 64 * 1024;
// The filling's tries at a file held by a save, this far apart.
constexpr int FillAttempts = 5;
constexpr int RetryAfterMs = 200;
// Each text is kept behind its characters' signature.
constexpr qsizetype SignatureBytes = CharacterSignature::Bytes;

} // namespace

// Readers share the lock and the block's readability.
class TextMemory::Reading
{
public:
    explicit Reading(const TextMemory &memory) : m_memory(memory), m_lock(memory.waitFor<std::shared_lock>())
    {
        std::lock_guard count(m_memory.m_readersLock);
        if (m_memory.m_readers++ == 0)
            m_memory.m_block.allowReading();
    }
    ~Reading()
    {
        std::lock_guard count(m_memory.m_readersLock);
        if (--m_memory.m_readers == 0)
            m_memory.m_block.forbidAccess();
    }
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

private:
    const TextMemory &m_memory;
    std::shared_lock<std::shared_mutex> m_lock;
};

// A writer has the block to itself.
class TextMemory::Writing
{
public:
    explicit Writing(TextMemory &memory) : m_memory(memory), m_lock(memory.waitFor<std::unique_lock>())
    {
        m_memory.m_block.allowWriting();
    }
    ~Writing() { m_memory.m_block.forbidAccess(); }
    Writing(const Writing &) = delete;
    Writing &operator=(const Writing &) = delete;

private:
    TextMemory &m_memory;
    std::unique_lock<std::shared_mutex> m_lock;
};

namespace {

bool newerFirst(qint64 dayA, qint64 rowA, qint64 dayB, qint64 rowB)
{
    return dayA != dayB ? dayA > dayB : rowA > rowB;
}

} // namespace

TextMemory::TextMemory() = default;

TextMemory::~TextMemory()
{
    wipe();
}

void TextMemory::stopFilling()
{
    if (m_filling) {
        m_filling->requestStop();
        m_filling->wait();
        m_filling.reset();
    }
}

void TextMemory::clear()
{
    m_block.release();
    m_used = 0;
    m_live = 0;
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_heldAfter.reset();
    m_touched.clear();
}

void TextMemory::wipe()
{
    stopFilling();
    std::unique_lock lock(m_lock);
    clear();
    m_state = State::Empty;
}

void TextMemory::fill(const QString &path, const DataKey *key)
{
    wipe();
    {
        std::unique_lock lock(m_lock);
        m_state = State::Filling;
    }
    // The key's duplicate goes with the thread, as a search's does.
    std::shared_ptr<const DataKey> ownKey;
    if (key)
        ownKey = std::make_shared<const DataKey>(key->duplicate());
    m_filling = std::make_unique<BackgroundTask>();
    m_filling->start([this, path, ownKey](std::stop_token stop) { fillFrom(path, ownKey.get(), stop); },
                     QThread::LowPriority);
}

void TextMemory::fillPass(const QString &path, const DataKey *key, std::stop_token stop)
{
    std::optional<Writing> writing;
    int written = 0;
    std::chrono::steady_clock::time_point turnStart;
    // Resumed after a failure, it reads again from the day it was in.
    const std::optional<QDate> from = m_heldAfter ? std::optional(QDate::fromJulianDay(*m_heldAfter)) : std::nullopt;
    EntrySearch::forEachLoadable(
        path, key, stop,
        [&](const DiaryEntry &entry) {
            if (!writing) {
                writing.emplace(*this);
                turnStart = std::chrono::steady_clock::now();
            }
            const qint64 day = entry.date->day().toJulianDay();
            if (!m_touched.contains(entry.row))
                place(day, entry.row, entry.text);
            m_heldAfter = day;
            if (++written % LookEvery == 0 && m_waiting.load() > 0
                && std::chrono::steady_clock::now() - turnStart >= TurnLength)
                writing.reset(); // the readers' turn
        },
        from);
}

void TextMemory::fillFrom(const QString &path, const DataKey *key, std::stop_token stop)
{
    {
        // The texts take less than the file: one block from the start, and
        // no moves while it fills.
        const Writing first(*this);
        if (!m_block.isHeld())
            moveInto(static_cast<std::size_t>(std::max<qint64>(QFileInfo(path).size(), 0)) + Slack);
    }
    // A save that holds the file as the reading starts makes it fail at
    // once (the store's own connections wait; this one does not, so that a
    // wipe never waits for it): it is tried again from where it stopped.
    for (int attempt = 1;; ++attempt) {
        try {
            fillPass(path, key, stop);
            break;
        } catch (const StoreError &) {
            if (attempt == FillAttempts)
                throw; // the searches read from the file what was not filled
        }
        for (int waited = 0; waited < RetryAfterMs && !stop.stop_requested(); waited += 10)
            QThread::msleep(10);
    }
    if (stop.stop_requested())
        return;
    const Writing last(*this);
    m_state = State::Filled;
    m_touched.clear();
    m_slots.shrink_to_fit();
    // Grown by doubling while filling: what is held now is all the block
    // needs, and a little room for the saves.
    const auto live = static_cast<std::size_t>(m_live);
    if (m_block.size() > live + live / 8 + Slack)
        moveInto(live + live / 16 + Slack);
}

void TextMemory::moveInto(std::size_t capacity)
{
    GuardedBlock moved(capacity);
    moved.allowWriting();
    qsizetype used = 0;
    for (Slot &slot : m_slots) {
        const qsizetype kept = SignatureBytes + slot.length;
        std::memcpy(moved.bytes() + used, m_block.bytes() + slot.offset, static_cast<std::size_t>(kept));
        slot.offset = used;
        used += kept;
    }
    m_block = std::move(moved); // the old block is wiped as it goes
    m_used = used;
    m_live = used;
}

void TextMemory::makeRoom(qsizetype more)
{
    if (m_block.isHeld() && static_cast<std::size_t>(m_used + more) <= m_block.size())
        return;
    const auto needed = static_cast<std::size_t>(m_live + more);
    // While filling the block doubles, so that the texts are moved a few
    // times only; afterwards it keeps an eighth to spare.
    const std::size_t capacity
        = m_state == State::Filling ? std::max(needed + Slack, 2 * m_block.size()) : needed + needed / 8 + Slack;
    moveInto(capacity);
}

void TextMemory::removeRow(qint64 row)
{
    const auto at = std::find_if(m_slots.begin(), m_slots.end(), [row](const Slot &slot) { return slot.row == row; });
    if (at != m_slots.end()) {
        m_live -= SignatureBytes + at->length;
        m_slots.erase(at);
    }
}

void TextMemory::place(qint64 day, qint64 row, QByteArrayView text)
{
    const qsizetype kept = SignatureBytes + text.size();
    makeRoom(kept);
    CharacterSignature(text).writeTo(m_block.bytes() + m_used);
    std::memcpy(m_block.bytes() + m_used + SignatureBytes, text.data(), static_cast<std::size_t>(text.size()));
    const Slot placed{day, row, m_used, text.size()};
    m_used += kept;
    m_live += kept;
    // The filling's entries come in this order: each goes at the end.
    const auto at = std::lower_bound(m_slots.begin(), m_slots.end(), placed, [](const Slot &a, const Slot &b) {
        return newerFirst(a.day, a.row, b.day, b.row);
    });
    if (at != m_slots.end() && at->day == day && at->row == row) {
        m_live -= SignatureBytes + at->length;
        *at = placed;
    } else {
        m_slots.insert(at, placed);
    }
}

void TextMemory::keep(qint64 row, const std::optional<QByteArray> &storedDate, const std::optional<QByteArray> &text)
{
    const Writing writing(*this);
    if (m_state == State::Empty)
        return;
    try {
        m_touched.insert(row);
        removeRow(row);
        const std::optional<EntryDate> date = storedDate ? EntryDate::fromStored(*storedDate) : std::nullopt;
        if (date && !date->hasTimeOfDay() && text)
            place(date->day().toJulianDay(), row, *text);
    } catch (const StoreError &) {
        // No new block could be had: the searches read the file instead.
        clear();
        m_state = State::Empty;
    }
}

void TextMemory::forget(qint64 row)
{
    const Writing writing(*this);
    if (m_state == State::Empty)
        return;
    m_touched.insert(row);
    removeRow(row);
}

bool TextMemory::isFilled() const
{
    std::shared_lock lock(m_lock);
    return m_state == State::Filled;
}

bool TextMemory::isFilling() const
{
    return m_filling && m_filling->isRunning();
}

bool TextMemory::holdsTexts() const
{
    std::shared_lock lock(m_lock);
    return m_block.isHeld();
}

bool TextMemory::dayIsHeld(qint64 day) const
{
    return m_state == State::Filled || (m_state == State::Filling && m_heldAfter && day > *m_heldAfter);
}

QByteArrayView TextMemory::textOf(const Slot &slot) const
{
    return QByteArrayView(reinterpret_cast<const char *>(m_block.bytes()) + slot.offset + SignatureBytes, slot.length);
}

TextMemory::Reach TextMemory::findWords(const TextSearch &search, std::stop_token stop,
                                        const EntrySearch::Found &found) const
{
    Reach reach;
    qint64 heldAfter = 0;
    CharacterSignature wanted;
    for (const QByteArray &held : search.mustHold())
        wanted.add(held);
    // The last entry looked at: the search goes on after it once the
    // writers have had their turn, wherever the entries moved meanwhile.
    std::optional<Slot> last;
    for (;;) {
        const Reading reading(*this);
        if (!last) {
            // The days held as the search starts are the ones it answers
            // for: the filling only adds older ones.
            reach.everything = m_state == State::Filled;
            if (!reach.everything && !(m_state == State::Filling && m_heldAfter))
                return reach;
            if (!reach.everything) {
                heldAfter = *m_heldAfter;
                reach.after = QDate::fromJulianDay(heldAfter);
            }
        } else if (m_state == State::Empty) {
            return reach; // wiped: a new search follows
        }
        auto at = last
            ? std::upper_bound(m_slots.begin(), m_slots.end(), *last,
                               [](const Slot &a, const Slot &b) { return newerFirst(a.day, a.row, b.day, b.row); })
            : m_slots.begin();
        const auto turnStart = std::chrono::steady_clock::now();
        for (int looked = 1; at != m_slots.end(); ++at, ++looked) {
            // Newest first: past the held days, the rest is the file's.
            if (!reach.everything && at->day <= heldAfter)
                return reach;
            if (looked % LookEvery == 0) {
                if (stop.stop_requested())
                    return reach;
                if (m_waiting.load() > 0 && std::chrono::steady_clock::now() - turnStart >= TurnLength)
                    break; // the writers' turn
            }
            last = *at;
            if (!CharacterSignature::from(m_block.bytes() + at->offset).holds(wanted))
                continue;
            const QByteArrayView text = textOf(*at);
            const qsizetype hit = search.find(text);
            if (hit >= 0)
                found({QDate::fromJulianDay(at->day), at->row, TextSearch::excerpt(QString::fromUtf8(text), hit)});
        }
        if (at == m_slots.end())
            return reach;
    }
}

QList<QDate> TextMemory::entriesOn(const QList<QDate> &days, std::stop_token stop,
                                   const EntrySearch::Found &found) const
{
    const Reading reading(*this);
    QList<QDate> rest;
    for (const QDate &day : days) {
        const qint64 julian = day.toJulianDay();
        if (!dayIsHeld(julian)) {
            rest.append(day);
            continue;
        }
        if (stop.stop_requested())
            return {};
        const auto first = std::partition_point(m_slots.begin(), m_slots.end(),
                                                [julian](const Slot &slot) { return slot.day > julian; });
        for (auto at = first; at != m_slots.end() && at->day == julian; ++at)
            found({day, at->row, TextSearch::excerpt(QString::fromUtf8(textOf(*at)), 0)});
    }
    return rest;
}

TextMemory::Size TextMemory::size() const
{
    std::shared_lock lock(m_lock);
    const auto entries = static_cast<qsizetype>(m_slots.size());
    return {entries, m_live - entries * SignatureBytes,
            static_cast<qsizetype>(m_block.size() + m_slots.capacity() * sizeof(Slot))};
}
