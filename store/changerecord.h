// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QPair>
#include <map>
#include <memory>
#include <optional>

class Diary;

// The change record of each day (DiaryFormat::ChangeTable): when the day's
// text last changed, on which machine, a digest of the text, and the digest
// of the version this copy's latest changes of the day started from. Two
// copies of one diary are merged day by day with it (DiaryMerge).
//
// A digest is BLAKE2b of the text, keyed in a sealed diary with a key derived
// from the diary's data key, so that it tells nothing of a text; in a diary
// kept in the clear it is unkeyed (the texts are there to read anyway). Two
// short values stand for no text: a day never written, and a deleted one.
//
// The releases before the record write the entry table alone: a day whose
// digest no longer matches its text, or that has a row without a record or
// a record without a row, was changed by one of them.
namespace ChangeRecord {

class TextDigest
{
public:
    static constexpr int Size = 16;
    // Keyed with a subkey of `key` (kept in guarded memory), or unkeyed
    // without one. Throws StoreError (PasswordLibrary).
    explicit TextDigest(const DataKey *key);
    TextDigest(const TextDigest &) = delete;
    TextDigest &operator=(const TextDigest &) = delete;
    // Of a stored text; Null has a digest of its own.
    QByteArray of(const std::optional<QByteArrayView> &text) const;
    // "No text": the day was never written (as far as this copy knows).
    static QByteArray absent();
    // The digest of a deleted day, kept apart from one never written.
    static QByteArray deleted();

private:
    std::optional<DataKey> m_key;
    // Held while the digest lives (a writer's, a merge's), as the writer
    // holds the data key's: a merge takes thousands of digests.
    std::optional<DataKey::Access> m_access;
};

struct Record
{
    qint64 written = 0;  // UTC milliseconds
    quint64 machine = 0; // MachineId; 0: not known
    std::optional<QByteArray> hash;
    std::optional<QByteArray> agreed; // nothing: not known
    bool deleted = false;
};

// Milliseconds since the epoch, UTC: what `written` holds.
qint64 now();

// Every record, by day. None when the diary has no record yet. Throws StoreError.
std::map<QByteArray, Record> readAll(Diary &diary);
// The records of the stored dates `days` that have one.
std::map<QByteArray, Record> readDays(Diary &diary, const QList<QByteArray> &days);
// Sets a day's record, making the table at the first one. Inside the
// caller's change. Throws StoreError.
void put(Diary &diary, QByteArrayView day, const Record &record);
// Removes the tombstones written before `before`; returns how many.
qint64 pruneTombstones(Diary &diary, qint64 before);
// After every text was sealed anew under another key: each day's digests
// from the old key's to the new one's, by the digests of its text under both
// (`digests`: day -> old, new). A digest of any other text can no longer be
// told and becomes not known. Inside the caller's change.
void rekey(Diary &diary, const QHash<QByteArray, QPair<QByteArray, QByteArray>> &digests);

// Keeps the record of the days a DiaryEntries::Writer changes, in the
// writer's change. A day's record follows the first row of its date, the one
// the windows load. Statements are prepared once for many days.
class Keeper
{
public:
    Keeper(Diary &diary, const DataKey *key);
    ~Keeper();
    Keeper(const Keeper &) = delete;
    Keeper &operator=(const Keeper &) = delete;

    const TextDigest &digest() const { return m_digest; }
    // The day's record before a change; nothing when it has none.
    std::optional<Record> current(QByteArrayView day);
    // The day's first row changed on this machine: it holds a text of
    // `digestNow` now (not known: nothing), or no row is left (`present`
    // false). `before` is current() from before the change; `previous` the
    // digest of the day's text before it, for a day without a record (not
    // known: nothing).
    void changed(QByteArrayView day, const std::optional<Record> &before, const std::optional<QByteArray> &previous,
                 bool present, const std::optional<QByteArray> &digestNow);

private:
    struct Statements;
    Diary &m_diary;
    TextDigest m_digest;
    std::unique_ptr<Statements> m_statements;
};

} // namespace ChangeRecord
